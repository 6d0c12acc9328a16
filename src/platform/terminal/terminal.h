// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/front_end.h"
#include "platform/system/system_clock.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_phases.h"

namespace zarkoven {

// The real console: the start-up banner as ordinary lines on the terminal,
// then the game's grid in full-screen mode, and the keyboard decoded into the
// game's key strings in both phases. While the game waits on the clock the
// terminal keeps its picture current (resizes, Ctrl-Z and fg). The phases
// and the input are parts of their own; the terminal reads the entry once for
// both.
class Terminal : public FrontEnd {
 public:
  // Empty when standard input and output are terminals and TERM names a
  // terminal that can position the cursor; otherwise one line for standard
  // error saying what is wrong. Writes nothing to the terminal. When empty,
  // `entry` holds TERM's entry for the terminal made next.
  static std::string checkUsable(std::optional<TerminalEntry>& entry);

  // Does not enter full-screen mode yet: the banner comes first. Needs no
  // terminal as long as only lines are printed. Reads TERM's entry unless it
  // is given, as checkUsable leaves it.
  Terminal();
  explicit Terminal(const std::optional<TerminalEntry>& entry);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void printLine(std::string_view utf8) override;
  void present(const TextScreen& screen) override;

  std::string readKey() override;
  bool waitForKey(double seconds) override;
  void flush() override;

  void waitUntil(double deadline) override;
  // A screen reader reads the terminal's own screen.
  void narrate(std::string_view, Urgency) override {}

  // Ends the program's use of the terminal. After full-screen mode the terminal
  // is cleared in its default colours and the rows of `last` that hold text are
  // printed as ordinary lines, so a closing message stays readable; without it
  // the terminal is left as it was found, banner included.
  void finish(const TextScreen& last);
  // Empty, or one line for standard error saying that the lines printed (the
  // usage text, say, to a full disk) could not all be written.
  std::string outputProblem() const;

 private:
  explicit Terminal(bool utf8);
  Terminal(bool utf8, const std::optional<TerminalEntry>& entry);
  // Waits for a key until the deadline; the key is left waiting.
  const std::string* nextKey(double deadline);

  TerminalPhases phases_;
  TerminalInput input_;
};

}  // namespace zarkoven
