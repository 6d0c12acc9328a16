// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The platform doubles: the whole game runs on them headless, on virtual time.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/front_end.h"
#include "platform/timeline.h"

namespace zarkoven::testing {

// Steady time that moves only when the code under test waits on it or the
// test moves it on.
class VirtualTime : public MonotonicTime {
 public:
  explicit VirtualTime(double start = 0) : now(start) {}
  double monotonicSeconds() override { return now; }
  void sleepUntil(double deadline) override {
    if (deadline > now) now = deadline;
  }
  double now;
};

// Seconds since midnight that start at any time of day and wrap at midnight,
// advanced only by the game's waits and by advance(), which stands for time
// the game spends working (the timeline catches it up) or a key's wait. The
// waits keep to the timeline of the real clock, on virtual time.
class VirtualClock : public FrontEndClock {
 public:
  explicit VirtualClock(double startTimeOfDay = 36000) : startOfDay_(startTimeOfDay) {}
  // The waits stay on virtual time; the front end is only kept, for the
  // tests that look at what was put together.
  void attach(FrontEnd* frontEnd) override { attached = frontEnd; }
  FrontEnd* attached = nullptr;
  float now() override;
  double extendTimeline(double seconds) override { return timeline_.extend(seconds); }
  void waitForTimeline() override { timeline_.waitForEnd(); }
  void restartTimeline() override { timeline_.restart(); }
  // Seconds since the test began, never wrapping.
  double elapsed() const { return time_.now; }
  void advance(double seconds) { time_.now += seconds; }
  // The timeline of the waits, in elapsed() seconds; the recording speaker
  // places its sounds on it.
  Timeline& timeline() { return timeline_; }

 private:
  double startOfDay_;
  VirtualTime time_;
  Timeline timeline_{time_};
};

// Thrown when the game asks for a key and the script has none left: it ends
// the scripted run.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

// Scripted keys. A key without a time is typed when the game next blocks
// reading a key; a key with a time (seconds since the test began) is pressed
// at that moment, waiting in the buffer from then on.
class ScriptedKeyboard : public Keyboard {
 public:
  struct Press {
    std::string key;
    std::optional<double> at;
  };

  explicit ScriptedKeyboard(VirtualClock& clock) : clock_(clock) {}

  void type(std::string key) { script_.push_back({std::move(key), std::nullopt}); }
  void type(const std::vector<std::string>& keys) {
    for (const auto& k : keys) type(k);
  }
  void pressAt(double at, std::string key) { script_.push_back({std::move(key), at}); }
  std::size_t remaining() const { return script_.size(); }
  int reads() const { return reads_; }
  // Called as the game blocks for each key (with the count of reads so far),
  // to look at or mark the screen at that moment.
  std::function<void(int)> onRead;
  // Called as the game starts a timed wait (sleepOrKey), with its seconds.
  std::function<void(double)> onWait;

  std::string readKey() override;
  bool waitForKey(double seconds) override;
  void flush() override;

 private:
  bool frontIsPressed() const;

  VirtualClock& clock_;
  std::deque<Press> script_;
  int reads_ = 0;
};

// Records every tone and tune, placed on the virtual clock's timeline, and
// waits for its end.
class RecordingSpeaker : public Speaker {
 public:
  struct Sound {
    std::string source;  // the tune's text; empty for a single tone
    std::vector<Tone> tones;
    double startedAt = 0;  // on the timeline, in elapsed() seconds
    double seconds() const;
  };

  explicit RecordingSpeaker(VirtualClock& clock) : clock_(clock) {}
  void play(std::span<const Tone> tones, std::string_view source) override;

  std::vector<Sound> sounds;

 private:
  VirtualClock& clock_;
};

// Random values from a list; once the list is used up, `fallback` is repeated.
class ScriptedRandom : public RandomSource {
 public:
  void seed(float clockValue) override { seededWith = clockValue; }
  float next() override;
  void script(const std::vector<float>& values) {
    values_.insert(values_.end(), values.begin(), values.end());
  }

  std::optional<float> seededWith;
  float fallback = 0;
  int draws = 0;

 private:
  std::deque<float> values_;
};

// Files in memory, in one directory. Any operation can be made to fail with a
// chosen errno, and writes can be cut short.
class MemoryFiles : public FileAccess {
 public:
  enum class Op {
    Open,
    Length,
    Read,
    Write,
    Truncate,
    Sync,
    Close,
    CreateTemporary,
    Replace,
    Discard,
    RemoveLeftovers,
    SyncDirectory
  };

  std::map<std::string, std::vector<std::uint8_t>> files;
  // Files that another program holds open with its lock.
  std::set<std::string> heldElsewhere;
  // Fails the next call of `op` (and those after it while `times` lasts).
  void failNext(Op op, int error, int times = 1);
  // The next write stores only `bytes` bytes and reports that many.
  void shortWriteNext(std::size_t bytes) { shortWrite_ = bytes; }
  // The next read gets only the first `bytes` bytes, as from a file that
  // another program cut short after its length was taken.
  void shortReadNext(std::size_t bytes) { shortRead_ = bytes; }
  int openHandles() const { return static_cast<int>(handles_.size()); }
  int calls(Op op) const;

  int open(const std::string& name, Use use, Handle& handle) override;
  int length(Handle handle, std::int64_t& bytes) override;
  int read(Handle handle, std::span<std::uint8_t> data, std::size_t& done) override;
  int write(Handle handle, std::span<const std::uint8_t> data, std::size_t& done) override;
  int truncate(Handle handle, std::int64_t bytes) override;
  int sync(Handle handle) override;
  int close(Handle handle) override;
  // The names are `prefix`, "." and a count of six digits.
  int createTemporary(Handle beside, const std::string& prefix, Handle& temporary) override;
  int replace(Handle temporary, Handle target) override;
  int discard(Handle temporary) override;
  int removeLeftovers(Handle beside, const std::string& prefix) override;
  int syncDirectory(Handle beside) override;

 private:
  int fault(Op op);
  std::vector<std::uint8_t>* fileOf(Handle handle);

  std::map<Op, std::pair<int, int>> faults_;  // op -> (errno, times)
  std::map<Op, int> calls_;
  std::map<Handle, std::string> handles_;
  std::optional<std::size_t> shortWrite_;
  std::optional<std::size_t> shortRead_;
  Handle nextHandle_ = 3;
  int temporaries_ = 0;
};

// Keeps the banner lines and what the player was shown: always the last frame
// presented, and every frame with its virtual time only when a test asks for
// them (a long scripted run presents hundreds of thousands).
class RecordingDisplay : public Display {
 public:
  struct Frame {
    TextScreen screen;
    double at;
  };

  explicit RecordingDisplay(VirtualClock& clock) : clock_(clock) {}
  void printLine(std::string_view text) override { lines.emplace_back(text); }
  void present(const TextScreen& screen) override;

  std::vector<std::string> lines;
  int presents = 0;
  // Blank until the first present, as the terminal is.
  TextScreen shown;
  bool keepFrames = false;
  std::vector<Frame> frames;

 private:
  VirtualClock& clock_;
};

// Keeps every line narrated, in order, with its urgency.
class RecordingNarrator : public Narrator {
 public:
  struct Line {
    std::string text;
    Urgency urgency;
    friend bool operator==(const Line&, const Line&) = default;
  };
  void narrate(std::string_view line, Urgency urgency) override {
    lines.push_back({std::string(line), urgency});
  }
  std::vector<Line> lines;
};

// The doubles of the display, the keyboard and the narration as one front
// end, as the game is given a real one; its waits pass on virtual time.
class DoubleFrontEnd : public FrontEnd {
 public:
  DoubleFrontEnd(RecordingDisplay& display, ScriptedKeyboard& keyboard, RecordingNarrator& narrator,
                 VirtualClock& clock)
      : display_(display), keyboard_(keyboard), narrator_(narrator), clock_(clock) {}
  void printLine(std::string_view text) override { display_.printLine(text); }
  void present(const TextScreen& screen) override { display_.present(screen); }
  std::string readKey() override { return keyboard_.readKey(); }
  bool waitForKey(double seconds) override { return keyboard_.waitForKey(seconds); }
  void flush() override { keyboard_.flush(); }
  void waitUntil(double deadline) override;
  void narrate(std::string_view line, Urgency urgency) override {
    narrator_.narrate(line, urgency);
  }

 private:
  RecordingDisplay& display_;
  ScriptedKeyboard& keyboard_;
  RecordingNarrator& narrator_;
  VirtualClock& clock_;
};

}  // namespace zarkoven::testing
