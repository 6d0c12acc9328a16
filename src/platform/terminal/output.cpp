// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>

#include "platform/system/signals.h"
#include "platform/terminal/input_wait.h"
#include "platform/terminal/own_descriptor.h"

namespace zarkoven::terminal_output {
namespace {

// How long the writes of a game that is ending wait for a terminal that takes
// nothing: well within the second a signal has to end the game.
constexpr double kEndingWait = 0.5;

int descriptor = STDOUT_FILENO;
bool reopened = false;
int error = 0;

// Waits until the terminal takes bytes again, a signal arrives or the
// deadline passes.
void waitForRoom(double deadline) {
  pollfd watched[2] = {{descriptor, POLLOUT, 0}, {signals::wakeDescriptor(), POLLIN, 0}};
  int timeout = -1;
  if (std::isfinite(deadline)) {
    timeout = static_cast<int>(std::ceil(std::max(0.0, deadline - monotonicNow()) * 1000));
  }
  if (poll(watched, 2, timeout) > 0 && watched[1].revents) signals::drainWakes();
}

}  // namespace

void open() {
  if (reopened || !isatty(STDOUT_FILENO)) return;
  const int reopenedAs = openOwnDescriptor(STDOUT_FILENO, O_WRONLY);
  if (reopenedAs < 0) return;
  descriptor = reopenedAs;
  reopened = true;
  signals::setCrashOutput(descriptor);
}

Written write(std::string_view bytes) {
  const bool ending = signals::pending();
  const double deadline = ending ? monotonicNow() + kEndingWait : kNoDeadline;
  while (!bytes.empty()) {
    const ssize_t n = ::write(descriptor, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!ending && signals::pending()) return Written::Interrupted;
      if (monotonicNow() >= deadline) return Written::TimedOut;
      if (errno != EINTR) waitForRoom(deadline);
      continue;
    }
    if (error == 0) error = n < 0 ? errno : EIO;
    return Written::Failed;
  }
  return Written::All;
}

int firstError() { return error; }

}  // namespace zarkoven::terminal_output
