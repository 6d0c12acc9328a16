// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <utility>

#include "platform/system/signals.h"
#include "platform/terminal/entry_keys.h"
#include "platform/terminal/input_wait.h"
#include "platform/terminal/output.h"
#include "platform/terminal/own_descriptor.h"
#include "platform/terminal/terminfo.h"

namespace zarkoven {
namespace {

// Time allowed between the bytes of one key's escape sequence; a lone Escape
// costs the player this much delay. A terminal writes a key's bytes at once,
// so they arrive together even over a network; 25 ms still covers the slowest
// line a player might type on (at 1200 baud an arrow's three bytes take 17 ms)
// and stays well below the tenth of a second at which a delay begins to show.
constexpr double kEscapeDelaySeconds = 0.025;
// A paste whose end has not come this long after its last byte has lost it;
// the keys after it count again. A slow link may deliver a paste in pieces.
constexpr double kPasteSilenceSeconds = 1;
// Beyond a day a wait for a key is as good as forever.
constexpr double kLongestKeyWait = 86400;

bool takeEnvironmentLocale() {
  std::setlocale(LC_ALL, "");
  return isUtf8Codeset(nl_langinfo(CODESET));
}

// Bytes from the terminal can be read now, without waiting.
bool inputWaiting(int fd) {
  pollfd input{fd, POLLIN, 0};
  return poll(&input, 1, 0) > 0 && (input.revents & POLLIN);
}

// A termination that arrives while the terminal takes nothing ends the game
// there, the rest of the frame unsent.
void writeAll(std::string_view bytes) {
  if (terminal_output::write(bytes) == terminal_output::Written::Interrupted) {
    signals::honourPending();
  }
}

}  // namespace

std::string Terminal::checkUsable() {
  // In the locale the environment asks for; the program's own stays as it is
  // until the terminal is made.
  const auto say = [](const std::string& message) {
    return LocaleCharset::fromEnvironment().text(message);
  };
  if (!isatty(STDIN_FILENO)) {
    return say("a entrada padrão não é um terminal; rode o jogo num terminal.");
  }
  if (!isatty(STDOUT_FILENO)) {
    return say("a saída padrão não é um terminal; rode o jogo num terminal.");
  }
  if (const std::string problem = terminfo::problem(); !problem.empty()) return say(problem);
  return {};
}

Terminal::Terminal()
    : utf8_(takeEnvironmentLocale()), charset_(LocaleCharset::fromEnvironment()), keys_(utf8_) {
  // The entry is read once, in the locale just taken, for the keys and for
  // the display.
  if (const auto entry = TerminalEntry::read()) {
    keys_ = KeyBuffer(utf8_, entryKeys(*entry));
    capabilities_ = TerminalCapabilities::from(*entry);
  }
  terminal_output::open();
  input_ = openOwnDescriptor(STDIN_FILENO, O_RDONLY);
  if (input_ < 0) input_ = STDIN_FILENO;
  haveOriginal_ = tcgetattr(STDIN_FILENO, &original_) == 0;
  // The entry's key strings are those of its keypad-transmit mode.
  if (capabilities_) {
    bannerKeysOn_ = capabilities_->keypadOn + capabilities_->pasteOn;
    bannerKeysOff_ = capabilities_->pasteOff + capabilities_->keypadOff;
  }
  signals::installTerminalHandlers();
  signals::setCrashRestore(haveOriginal_ ? &original_ : nullptr, {});
}

Terminal::~Terminal() {
  finish(TextScreen{});
  if (input_ != STDIN_FILENO) ::close(input_);
}

std::string Terminal::forLocale(std::string_view utf8) const { return charset_.text(utf8); }

void Terminal::printLine(std::string_view utf8) {
  // In full-screen mode a line would scroll the game's grid away.
  if (phase_ == Phase::FullScreen) return;
  const std::string line = forLocale(utf8) + '\n';
  if (phase_ == Phase::Banner) bannerText_ += line;
  writeAll(line);
}

// Keys one at a time, unechoed, and Ctrl-S and Ctrl-Q as keys rather than flow
// control that would freeze the screen; Ctrl-C and Ctrl-Z keep their signals.
// Return and line feed come as sent, since on some terminals (an ADM-3A) the
// line feed is the Down key.
void Terminal::setKeyMode(bool on) {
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

void Terminal::enterFullScreen() {
  if (!capabilities_) {
    phase_ = Phase::Finished;
    signals::requestExit(forLocale("não foi possível abrir o terminal em tela cheia."), 1);
    return;
  }
  display_ = std::make_unique<TerminalDisplay>(*capabilities_, charset_);
  phase_ = Phase::FullScreen;
  setKeyMode(true);
  readSize();
  signals::setCrashRestore(haveOriginal_ ? &original_ : nullptr, display_->leave());
  writeAll(display_->enter());
}

void Terminal::readSize() {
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

void Terminal::showCurrent() {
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

void Terminal::present(const TextScreen& screen) {
  if (phase_ == Phase::Banner) enterFullScreen();
  if (phase_ != Phase::FullScreen) return;
  last_ = screen;
  hasLast_ = true;
  showCurrent();
}

// The flags the signal handlers set, taken in ordinary code: a termination
// ends the program, Ctrl-Z stops it, a resize or a resume repaints.
void Terminal::takeEvents() {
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
void Terminal::suspend() {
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

void Terminal::readInput() {
  char bytes[256];
  const ssize_t n = read(input_, bytes, sizeof bytes);
  if (n > 0) {
    keys_.add(std::string_view(bytes, static_cast<std::size_t>(n)));
    lastInput_ = monotonicNow();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    raise(SIGHUP);
  }
}

double Terminal::restDeadline() const {
  return lastInput_ + (keys_.pasting() ? kPasteSilenceSeconds : kEscapeDelaySeconds);
}

void Terminal::setBannerKeys(bool on) {
  bannerKeys_ = on;
  writeAll(on ? bannerKeysOn_ : bannerKeysOff_);
  signals::setCrashRestore(haveOriginal_ ? &original_ : nullptr,
                           on ? bannerKeysOff_ : std::string_view{});
}

// After a stop the shell has written below the banner: the prompt would be
// out of sight, or gone.
void Terminal::showBannerAgain() {
  writeAll(bannerText_);
  if (bannerKeys_) writeAll(bannerKeysOn_);
}

const std::string* Terminal::nextKey(double deadline) {
  // The banner stays an ordinary terminal apart from the moment of its key.
  const bool banner = phase_ == Phase::Banner;
  if (banner) {
    setKeyMode(true);
    setBannerKeys(true);
  }
  const std::string* key = nullptr;
  for (;;) {
    takeEvents();
    key = keys_.peek();
    if (!key && keys_.awaitsRest() && monotonicNow() >= restDeadline()) {
      // Bytes already sent are part of the rest, however long the game was
      // busy before it looked.
      if (inputWaiting(input_)) {
        readInput();
        continue;
      }
      keys_.stopAwaiting();
      key = keys_.peek();
    }
    // A key pressed while the grid is hidden would act on a screen the player
    // cannot see.
    if (key && noticeShown_) {
      keys_.take();
      continue;
    }
    if (key) break;
    const double until = keys_.awaitsRest() ? std::min(deadline, restDeadline()) : deadline;
    const Woke woke = waitForInput(input_, until);
    if (woke == Woke::Input) {
      readInput();
    } else if (woke == Woke::Deadline && monotonicNow() >= deadline) {
      break;
    }
  }
  if (banner && phase_ == Phase::Banner) {
    setBannerKeys(false);
    setKeyMode(false);
  }
  return key;
}

std::string Terminal::readKey() {
  while (!nextKey(kNoDeadline)) {
  }
  return *keys_.take();
}

bool Terminal::waitForKey(double seconds) {
  const double wait = seconds > 0 ? std::min(seconds, kLongestKeyWait) : 0;
  return nextKey(monotonicNow() + wait) != nullptr;
}

// What waits is read and dropped rather than discarded in the kernel, so that
// a paste in progress is still known as one when its rest comes. A terminal
// that sends without end is cut off after a while, as the kernel would.
void Terminal::flush() {
  constexpr int kMostReads = 4096;
  int reads = 0;
  while (reads < kMostReads && inputWaiting(input_)) {
    readInput();
    ++reads;
  }
  keys_.clear();
  if (reads == kMostReads) tcflush(STDIN_FILENO, TCIFLUSH);
}

void Terminal::waitUntil(double deadline) {
  for (;;) {
    takeEvents();
    if (waitForInput(-1, deadline) == Woke::Deadline) return;
  }
}

void Terminal::finish(const TextScreen& last) {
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

std::string Terminal::outputProblem() const {
  const int error = terminal_output::firstError();
  if (error == 0) return {};
  const std::string why = error == ENOSPC ? "o disco está cheio" : std::strerror(error);
  return forLocale("não foi possível escrever na saída padrão (" + why + ").");
}

}  // namespace zarkoven
