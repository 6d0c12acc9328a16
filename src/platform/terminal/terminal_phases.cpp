// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/terminal_phases.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/system/signals.h"
#include "platform/terminal/input_wait.h"
#include "platform/terminal/output.h"

namespace zarkoven {
namespace {

// A termination that arrives while the terminal takes nothing ends the game
// there, the rest of the frame unsent.
void writeAll(std::string_view bytes) {
  if (terminal_output::write(bytes) == terminal_output::Written::Interrupted) {
    signals::honourPending();
  }
}

// The display moves with line feeds and carriage returns only as the output
// flags, which the game leaves as the terminal had them, will send them.
LineOutput lineOutputOf(bool known, const termios& mode) {
  if (!known) return {false, false, false};
  const bool processed = mode.c_oflag & OPOST;
  return {true, processed && (mode.c_oflag & ONLCR),
          !(processed && (mode.c_oflag & (OCRNL | ONOCR)))};
}

}  // namespace

TerminalPhases::TerminalPhases(LocaleCharset charset,
                               std::optional<TerminalCapabilities> capabilities)
    : charset_(std::move(charset)), capabilities_(std::move(capabilities)) {
  terminal_output::open();
  haveOriginal_ = tcgetattr(STDIN_FILENO, &original_) == 0;
  // The entry's key strings are those of its keypad-transmit mode.
  if (capabilities_) {
    bannerKeysOn_ = capabilities_->keypadOn + capabilities_->pasteOn;
    bannerKeysOff_ = capabilities_->pasteOff + capabilities_->keypadOff;
  }
  signals::installTerminalHandlers();
  signals::setCrashRestore(haveOriginal_ ? &original_ : nullptr, {});
}

std::string TerminalPhases::forLocale(std::string_view utf8) const { return charset_.text(utf8); }

void TerminalPhases::printLine(std::string_view utf8) {
  // In full-screen mode a line would scroll the game's grid away.
  if (phase_ == Phase::FullScreen) return;
  if (bannerKeys_) setBannerKeys(false);
  const std::string line = forLocale(utf8) + '\n';
  if (phase_ == Phase::Banner) bannerText_ += line;
  writeAll(line);
}

// Keys one at a time, unechoed, and Ctrl-S and Ctrl-Q as keys rather than flow
// control that would freeze the screen; Ctrl-C and Ctrl-Z keep their signals.
// Return and line feed come as sent, since on some terminals (an ADM-3A) the
// line feed is the Down key.
void TerminalPhases::setKeyMode(bool on) {
  keyMode_ = on;
  if (!haveOriginal_) return;
  termios mode = original_;
  if (on) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

int TerminalPhases::interruptByte() const {
  if (!haveOriginal_ || !(original_.c_lflag & ISIG)) return -1;
  const cc_t byte = original_.c_cc[VINTR];
  return byte == _POSIX_VDISABLE ? -1 : byte;
}

void TerminalPhases::enterFullScreen() {
  if (!capabilities_) {
    phase_ = Phase::Finished;
    signals::requestExit(forLocale("não foi possível abrir o terminal em tela cheia."), 1);
    return;
  }
  display_ = std::make_unique<TerminalDisplay>(*capabilities_, charset_,
                                               lineOutputOf(haveOriginal_, original_));
  phase_ = Phase::FullScreen;
  setKeyMode(true);
  readSize();
  signals::setCrashRestore(haveOriginal_ ? &original_ : nullptr, display_->leave());
  // The keys are in the modes the prompt's key wait left them in.
  writeAll(bannerKeys_ ? display_->enterScreen() : display_->enter());
  bannerKeys_ = false;
}

void TerminalPhases::readSize() {
  winsize size{};
  int columns = 0;
  int rows = 0;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
  if (columns <= 0 || rows <= 0) {
    columns = TerminalDisplay::kMinColumns;
    rows = TextScreen::kRows - 1;
  }
  display_->setSize(columns, rows);
}

void TerminalPhases::showCurrent() {
  if (!display_ || !hasLast_) return;
  if (display_->tooSmall()) {
    if (!noticeShown_) writeAll(display_->sizeNotice());
    noticeShown_ = true;
    return;
  }
  if (noticeShown_) display_->forget();
  noticeShown_ = false;
  writeAll(display_->update(last_));
}

void TerminalPhases::present(const TextScreen& screen) {
  if (phase_ == Phase::Banner) enterFullScreen();
  if (phase_ != Phase::FullScreen) return;
  last_ = screen;
  hasLast_ = true;
  showCurrent();
}

// The flags the signal handlers set, taken in ordinary code: a termination
// ends the program, Ctrl-Z stops it, a resize or a resume repaints.
void TerminalPhases::takeEvents() {
  signals::honourPending();
  if (signals::takeSuspend()) suspend();
  const bool resumed = signals::takeContinue();
  const bool resized = signals::takeResize();
  if (resumed && keyMode_) setKeyMode(true);
  if (resumed && phase_ == Phase::Banner) showBannerAgain();
  if (phase_ != Phase::FullScreen || !(resumed || resized)) return;
  if (resumed) writeAll(display_->enter());
  readSize();
  display_->forget();
  noticeShown_ = false;
  showCurrent();
}

// The shell gets its terminal back as it was; on fg the game takes it again
// and, in full-screen mode, paints everything anew.
void TerminalPhases::suspend() {
  if (phase_ == Phase::FullScreen) writeAll(display_->leave());
  if (bannerKeys_) writeAll(bannerKeysOff_);
  if (haveOriginal_) tcsetattr(STDIN_FILENO, TCSANOW, &original_);
  signals::stopProcess();
  if (keyMode_) setKeyMode(true);
  if (phase_ == Phase::Banner) showBannerAgain();
  if (phase_ != Phase::FullScreen) return;
  writeAll(display_->enter());
  readSize();
  display_->forget();
  noticeShown_ = false;
  showCurrent();
}

void TerminalPhases::waitUntil(double deadline) {
  for (;;) {
    takeEvents();
    if (waitForInput(-1, deadline) == Woke::Deadline) return;
  }
}

void TerminalPhases::setBannerKeys(bool on) {
  bannerKeys_ = on;
  writeAll(on ? bannerKeysOn_ : bannerKeysOff_);
  signals::setCrashRestore(haveOriginal_ ? &original_ : nullptr,
                           on ? bannerKeysOff_ : std::string_view{});
}

// After a stop the shell has written below the banner: the prompt would be
// out of sight, or gone.
void TerminalPhases::showBannerAgain() {
  writeAll(bannerText_);
  if (bannerKeys_) writeAll(bannerKeysOn_);
}

// The banner stays an ordinary terminal apart from the moment of its key.
// The keypad and paste modes stay on after it until a line is printed or the
// game ends: the full screen, which comes next, wants them on again.
void TerminalPhases::beginKeyWait() {
  if (phase_ != Phase::Banner) return;
  setKeyMode(true);
  if (!bannerKeys_) setBannerKeys(true);
}

void TerminalPhases::endKeyWait() {
  if (phase_ != Phase::Banner || !keyMode_) return;
  setKeyMode(false);
}

void TerminalPhases::finish(const TextScreen& last) {
  if (phase_ == Phase::Finished) return;
  if (bannerKeys_) setBannerKeys(false);
  if (haveOriginal_) tcsetattr(STDIN_FILENO, TCSANOW, &original_);
  keyMode_ = false;
  if (phase_ == Phase::FullScreen) {
    writeAll(display_->leave() + display_->clearInDefault() + forLocale(last.toText()));
  }
  signals::setCrashRestore(nullptr, {});
  phase_ = Phase::Finished;
}

std::string TerminalPhases::outputProblem() const {
  const int error = terminal_output::firstError();
  if (error == 0) return {};
  const std::string why = error == ENOSPC ? "o disco está cheio" : std::strerror(error);
  return forLocale("não foi possível escrever na saída padrão (" + why + ").");
}

}  // namespace zarkoven
