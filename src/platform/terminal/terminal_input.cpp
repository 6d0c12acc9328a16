// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/terminal_input.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>

#include "platform/system/system_clock.h"
#include "platform/terminal/input_wait.h"
#include "platform/terminal/own_descriptor.h"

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

// Bytes from the terminal can be read now, without waiting.
bool inputWaiting(int fd) {
  pollfd input{fd, POLLIN, 0};
  return poll(&input, 1, 0) > 0 && (input.revents & POLLIN);
}

}  // namespace

TerminalInput::TerminalInput(bool utf8, std::vector<terminal_text::KeyString> entryKeys,
                             int interruptByte)
    : keys_(utf8, std::move(entryKeys)) {
  if (interruptByte >= 0) {
    const char byte = static_cast<char>(interruptByte);
    interruptKey_ = terminal_text::KeyDecoder(utf8).decode(std::string_view(&byte, 1), false).key;
  }
  input_ = openOwnDescriptor(STDIN_FILENO, O_RDONLY);
  if (input_ < 0) input_ = STDIN_FILENO;
}

TerminalInput::~TerminalInput() {
  if (input_ != STDIN_FILENO) ::close(input_);
}

void TerminalInput::readInput() {
  char bytes[256];
  const ssize_t n = read(input_, bytes, sizeof bytes);
  if (n > 0) {
    keys_.add(std::string_view(bytes, static_cast<std::size_t>(n)));
    lastInput_ = monotonicNow();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    raise(SIGHUP);
  }
}

double TerminalInput::restDeadline() const {
  return lastInput_ + (keys_.pasting() ? kPasteSilenceSeconds : kEscapeDelaySeconds);
}

const std::string* TerminalInput::nextKey(double deadline, InputHost& host) {
  for (;;) {
    host.takeEvents();
    const std::string* key = keys_.peek();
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
    // The same road as the kernel's Ctrl-C, which the next look at the
    // signals' flags takes.
    if (key && !interruptKey_.empty() && *key == interruptKey_) {
      keys_.take();
      raise(SIGINT);
      continue;
    }
    if (key && host.dropsKeys()) {
      keys_.take();
      continue;
    }
    if (key) return key;
    const double until = keys_.awaitsRest() ? std::min(deadline, restDeadline()) : deadline;
    const Woke woke = waitForInput(input_, until);
    if (woke == Woke::Input) {
      readInput();
    } else if (woke == Woke::Deadline && monotonicNow() >= deadline) {
      return nullptr;
    }
  }
}

std::string TerminalInput::take() { return keys_.take().value_or(std::string()); }

// What waits is read and dropped rather than discarded in the kernel, so that
// a paste in progress is still known as one when its rest comes. A terminal
// that sends without end is cut off after a while, as the kernel would.
void TerminalInput::flush() {
  constexpr int kMostReads = 4096;
  int reads = 0;
  while (reads < kMostReads && inputWaiting(input_)) {
    readInput();
    ++reads;
  }
  keys_.clear();
  if (reads == kMostReads) tcflush(STDIN_FILENO, TCIFLUSH);
}

}  // namespace zarkoven
