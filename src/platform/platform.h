// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The seam between the game and the operating system. The game sees only these
// interfaces; src/platform/ holds the real implementations and tests/support/
// the doubles, so the whole game can run headless on virtual time.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/text_screen.h"

namespace zarkoven {

class Clock {
 public:
  // A timeline that has fallen further behind than this was stopped (the
  // process suspended, the machine asleep), not merely slow: it starts again
  // at the present instead of rushing through the waits to catch up.
  static constexpr double kCatchUpLimit = 0.5;

  virtual ~Clock() = default;
  // Seconds since local midnight, single precision: the game's clock for the
  // play time and the seed. The real clock is anchored at the time of day at
  // start-up and then runs on a monotonic source, so it goes on past 86400
  // instead of wrapping; the virtual clock may wrap.
  virtual float now() = 0;

  // Every timed wait and every sound is placed on one timeline, at the end of
  // the one before rather than at the present, so that a run of short waits
  // does not drift and a wait that starts late is caught up by the next ones.
  // Appends `seconds` to the timeline and returns the time from the present to
  // its new end (0 or less when the game is running that late).
  virtual double extendTimeline(double seconds) = 0;
  // Blocks until the end of the timeline (never a busy loop).
  virtual void waitForTimeline() = 0;
  // The next wait starts from the present: the game has waited for the player.
  virtual void restartTimeline() = 0;

  void wait(double seconds) {
    extendTimeline(seconds);
    waitForTimeline();
  }
};

// The length of the clock's day: its values restart from 0 at midnight.
inline constexpr float kSecondsPerDay = 86400;

// The PC's scan codes of the extended keys, which follow a character 0 in the
// key string. Every front end and the tests name keys by these.
namespace scan {
inline constexpr int ctrlAt = 0x03;
inline constexpr int backTab = 0x0F;
inline constexpr int f1 = 0x3B;  // F1-F10 follow one another
inline constexpr int home = 0x47;
inline constexpr int up = 0x48;
inline constexpr int pageUp = 0x49;
inline constexpr int left = 0x4B;
inline constexpr int centre = 0x4C;
inline constexpr int right = 0x4D;
inline constexpr int end = 0x4F;
inline constexpr int down = 0x50;
inline constexpr int pageDown = 0x51;
inline constexpr int insert = 0x52;
inline constexpr int del = 0x53;
inline constexpr int f11 = 0x85;
inline constexpr int f12 = 0x86;
}  // namespace scan

// Key strings: one character for an ordinary key, character 0 followed by the
// PC scan code for an extended key.
namespace keys {
inline std::string extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
inline const std::string up = extended(scan::up);
inline const std::string down = extended(scan::down);
inline const std::string left = extended(scan::left);
inline const std::string right = extended(scan::right);
inline const std::string enter("\r");
inline const std::string escape("\x1b");
inline const std::string space(" ");
// An extended key no game key matches: a key that has no character of the
// code page and no PC scan code still answers every "any key" wait.
inline const std::string unknown = extended(0);
}  // namespace keys

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Blocks (in the kernel) until a key is pressed and returns its key string.
  virtual std::string readKey() = 0;
  // Waits up to the given time for a key; true when one is waiting. The key is
  // not consumed: the next readKey() returns it.
  virtual bool waitForKey(double seconds) = 0;
  // Discards every key typed ahead.
  virtual void flush() = 0;
};

class Display {
 public:
  virtual ~Display() = default;
  // An ordinary line on the normal terminal, before the full-screen game starts
  // (the start-up banner). UTF-8.
  virtual void printLine(std::string_view text) = 0;
  // Shows the grid; the first call enters the full-screen mode. Only cells that
  // changed since the last call need to reach the terminal.
  virtual void present(const TextScreen& screen) = 0;
};

// What a sighted player notices, told in short lines of the game's own
// Portuguese for a player who does not see the screen: spoken by a speech
// server, given to a screen reader. The game decides every word; a front end
// only passes the lines on, and never makes sentences of its own.
class Narrator {
 public:
  // How a line meets the lines before it that are still being told.
  enum class Urgency {
    // The player has moved on (a new screen, the cursor on another entry):
    // what is still being told of earlier lines is cut short.
    Interrupt,
    // To be heard whole, after what is being told (a blow and its damage, a
    // level-up).
    Queue,
  };
  virtual ~Narrator() = default;
  virtual void narrate(std::string_view line, Urgency urgency) = 0;
};

// One sound of the speaker: a square wave of the given frequency, or silence
// when the frequency is 0.
struct Tone {
  float frequency = 0;
  double seconds = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Plays the tones one after the other without gaps, placed on the clock's
  // timeline, and returns when the last has been played. `source` names what is played (a tune's
  // text; empty for a single tone) for the recording double.
  virtual void play(std::span<const Tone> tones, std::string_view source) = 0;
};

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void seed(float clockValue) = 0;
  // A value in [0, 1); never 1.0.
  virtual float next() = 0;
};

// File access by name in the current directory. Every operation returns 0 or
// the errno of its failure; reads and writes always start at offset 0.
class FileAccess {
 public:
  using Handle = int;
  // A load reads the file; a save writes it and keeps it to itself meanwhile.
  enum class Use { Load, Save };
  virtual ~FileAccess() = default;
  // Opens the file that `name` leads to (through symbolic links), creating an
  // empty one when none exists; never truncates and never blocks. Anything but
  // a plain file (a directory, a FIFO, a device) is refused with EINVAL before
  // it is opened. A load may open for reading alone a file it may not write; a
  // file another program holds for writing (or, for a save, at all) is refused
  // with EWOULDBLOCK.
  virtual int open(const std::string& name, Use use, Handle& handle) = 0;
  virtual int length(Handle handle, std::int64_t& bytes) = 0;
  // Reads up to data.size() bytes; `done` tells how many came.
  virtual int read(Handle handle, std::span<std::uint8_t> data, std::size_t& done) = 0;
  // Writes the bytes; `done` tells how many were written.
  virtual int write(Handle handle, std::span<const std::uint8_t> data, std::size_t& done) = 0;
  virtual int truncate(Handle handle, std::int64_t bytes) = 0;
  // Flushes the file's data to the disk.
  virtual int sync(Handle handle) = 0;
  virtual int close(Handle handle) = 0;
  // Creates and opens a new file in the directory of the file `beside`, named
  // `prefix` and a mark no player would put in a name, with its mode, owner
  // and group, and holds it until it is closed. Refused with EPERM when the
  // owner or group cannot be kept, and with EMLINK when `beside` has more
  // than one name.
  virtual int createTemporary(Handle beside, const std::string& prefix, Handle& temporary) = 0;
  // Renames the temporary file over the file `target`; from then on
  // `temporary` is that file.
  virtual int replace(Handle temporary, Handle target) = 0;
  // Deletes and closes a temporary file that will not be used.
  virtual int discard(Handle temporary) = 0;
  // Deletes the files that createTemporary named with `prefix` beside the file
  // `beside` and that no program holds any more: what a game killed in the
  // middle of its save left behind.
  virtual int removeLeftovers(Handle beside, const std::string& prefix) = 0;
  // Flushes the entries of the directory of the file `beside` to the disk.
  virtual int syncDirectory(Handle beside) = 0;
};

struct Platform {
  Display& display;
  Keyboard& keyboard;
  Narrator& narrator;
  Clock& clock;
  Speaker& speaker;
  RandomSource& random;
  FileAccess& files;
};

}  // namespace zarkoven
