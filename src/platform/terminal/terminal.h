// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/front_end.h"
#include "platform/system/system_clock.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/display.h"
#include "platform/terminal/keyboard.h"

namespace zarkoven {

// The real console: the start-up banner as ordinary lines on the terminal,
// then the game's grid in full-screen mode, and the keyboard decoded into the
// game's key strings in both phases. While the game waits on the clock the
// terminal keeps its picture current (resizes, Ctrl-Z and fg).
class Terminal : public FrontEnd {
 public:
  // Empty when standard input and output are terminals and TERM names a
  // terminal that can position the cursor; otherwise one line for standard
  // error saying what is wrong. Writes nothing to the terminal.
  static std::string checkUsable();

  // Does not enter full-screen mode yet: the banner comes first. Needs no
  // terminal as long as only lines are printed.
  Terminal();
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
  enum class Phase { Banner, FullScreen, Finished };

  std::string forLocale(std::string_view utf8) const;
  void enterFullScreen();
  void setKeyMode(bool on);
  void showCurrent();
  void readSize();
  void takeEvents();
  void suspend();
  // Waits for a key until the deadline; the key is left waiting.
  const std::string* nextKey(double deadline);
  void readInput();
  // When what has begun (a key's sequence, a paste) counts as it stands.
  double restDeadline() const;
  // While the banner waits for its key, the keyboard is set up as in
  // full-screen mode.
  void setBannerKeys(bool on);
  void showBannerAgain();

  Phase phase_ = Phase::Banner;
  bool utf8_ = false;
  LocaleCharset charset_;
  bool haveOriginal_ = false;
  termios original_{};
  // The keys are read from a non-blocking description of the terminal of the
  // game's own: a signal that comes between the wait and the read (a Ctrl-C
  // the terminal turns into SIGINT, taking its byte) must not leave the game
  // asleep in a read that nothing will end. Standard input when it cannot be
  // opened again.
  int input_ = 0;
  bool keyMode_ = false;
  // None when the terminal cannot be used full screen.
  std::optional<TerminalCapabilities> capabilities_;
  std::unique_ptr<TerminalDisplay> display_;
  KeyBuffer keys_;
  double lastInput_ = 0;  // when bytes last came
  std::string bannerText_;
  std::string bannerKeysOn_, bannerKeysOff_;
  bool bannerKeys_ = false;
  TextScreen last_;
  bool hasLast_ = false;
  bool noticeShown_ = false;
};

}  // namespace zarkoven
