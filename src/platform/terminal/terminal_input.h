// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keyboard.h"

namespace zarkoven {

// What the input's waits leave to the rest of the terminal.
class InputHost {
 public:
  virtual ~InputHost() = default;
  // Takes the flags the signal handlers set: a termination ends the program,
  // Ctrl-Z stops it, a resize or a resume repaints.
  virtual void takeEvents() = 0;
  // Keys pressed now are dropped: they would act on a screen the player
  // cannot see.
  virtual bool dropsKeys() const = 0;
};

// The keyboard side of the terminal: the bytes read from a description of
// the terminal of the game's own, the keys decoded from them, the waits for a
// key with the timers that end a key's escape sequence and a paste, and the
// flush of the keys typed ahead.
class TerminalInput {
 public:
  // `entryKeys`: the key strings of the terminal's entry. `interruptByte`:
  // the character the kernel turns into SIGINT (-1: none); a terminal that
  // reports keys with their modifiers sends it as a sequence, which is then
  // the interrupt all the same.
  TerminalInput(bool utf8, std::vector<terminal_text::KeyString> entryKeys, int interruptByte);
  ~TerminalInput();
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  // Waits for a key until the deadline (a monotonicNow() value, or
  // kNoDeadline); the key is left waiting. Null when the deadline came first.
  const std::string* nextKey(double deadline, InputHost& host);
  // The key nextKey() found.
  std::string take();
  void flush();

 private:
  void readInput();
  // When what has begun (a key's sequence, a paste) counts as it stands.
  double restDeadline() const;

  // The keys are read from a non-blocking description of the terminal of the
  // game's own: a signal that comes between the wait and the read (a Ctrl-C
  // the terminal turns into SIGINT, taking its byte) must not leave the game
  // asleep in a read that nothing will end. Standard input when it cannot be
  // opened again.
  int input_ = 0;
  KeyBuffer keys_;
  std::string interruptKey_;  // empty: none
  double lastInput_ = 0;      // when bytes last came
};

}  // namespace zarkoven
