// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/capabilities.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/display.h"
#include "platform/terminal/terminal_input.h"
#include "platform/text_screen.h"

namespace zarkoven {

// The terminal's phases and what each leaves it in: the start-up banner as
// ordinary lines, then the game's grid in full-screen mode, a stop (Ctrl-Z)
// and the resume after it, and the end. While the game waits, the phases keep
// the picture current (resizes, Ctrl-Z and fg).
class TerminalPhases : public InputHost {
 public:
  // `capabilities`: none when the terminal cannot be used full screen. Does
  // not enter full-screen mode yet: the banner comes first.
  TerminalPhases(LocaleCharset charset, std::optional<TerminalCapabilities> capabilities);
  TerminalPhases(const TerminalPhases&) = delete;
  TerminalPhases& operator=(const TerminalPhases&) = delete;

  void printLine(std::string_view utf8);
  void present(const TextScreen& screen);
  // Waits until the deadline, answering the signals' flags meanwhile.
  void waitUntil(double deadline);
  // While the banner waits for its key, the keyboard is set up as in
  // full-screen mode; endKeyWait() gives the banner its ordinary terminal back.
  void beginKeyWait();
  void endKeyWait();
  // See Terminal::finish and Terminal::outputProblem.
  void finish(const TextScreen& last);
  std::string outputProblem() const;

  // The character the kernel turns into SIGINT, -1 when it turns none.
  int interruptByte() const;

  void takeEvents() override;
  // A key pressed while the grid is hidden would act on a screen the player
  // cannot see.
  bool dropsKeys() const override { return noticeShown_; }

 private:
  enum class Phase { Banner, FullScreen, Finished };

  std::string forLocale(std::string_view utf8) const;
  void enterFullScreen();
  void setKeyMode(bool on);
  void showCurrent();
  void readSize();
  void suspend();
  void setBannerKeys(bool on);
  void showBannerAgain();

  Phase phase_ = Phase::Banner;
  LocaleCharset charset_;
  bool haveOriginal_ = false;
  termios original_{};
  bool keyMode_ = false;
  std::optional<TerminalCapabilities> capabilities_;
  std::unique_ptr<TerminalDisplay> display_;
  std::string bannerText_;
  std::string bannerKeysOn_, bannerKeysOff_;
  bool bannerKeys_ = false;
  TextScreen last_;
  bool hasLast_ = false;
  bool noticeShown_ = false;
};

}  // namespace zarkoven
