// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/input_wait.h"

#include <poll.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/system/signals.h"

namespace zarkoven {
namespace {

// The watched signals, blocked from before the last look at their flags until
// the wait begins, so that one arriving in between still interrupts the wait.
class BlockedSignals {
 public:
  BlockedSignals() {
    sigset_t set;
    sigemptyset(&set);
    signals::addWatched(set);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~BlockedSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;
  const sigset_t* previous() const { return &previous_; }

 private:
  sigset_t previous_;
};

}  // namespace

Woke waitForInput(int fd, double deadline) {
  BlockedSignals blocked;
  signals::drainWakes();
  if (signals::eventPending()) return Woke::Event;
  timespec wait{};
  const bool timed = std::isfinite(deadline);
  if (timed) {
    // Past the deadline the descriptor is still looked at once.
    const double rest = std::max(0.0, deadline - monotonicNow());
    // Woken early by the poll's own lateness; the caller's loop waits the rest.
    const double left = rest > 0.001 ? rest - rest * kPollLateness : rest;
    // Rounded up, so the wait never ends just short of its deadline.
    const double whole = std::floor(left);
    wait.tv_sec = static_cast<time_t>(whole);
    wait.tv_nsec = static_cast<long>(std::ceil((left - whole) * 1e9));
    if (wait.tv_nsec >= 1000000000L) {
      wait.tv_sec += 1;
      wait.tv_nsec -= 1000000000L;
    }
  }
  pollfd watched[2] = {{signals::wakeDescriptor(), POLLIN, 0}, {fd, POLLIN, 0}};
  const int result = ppoll(watched, fd >= 0 ? 2 : 1, timed ? &wait : nullptr, blocked.previous());
  const pollfd& input = watched[1];
  if (result < 0) {
    if (errno == EINTR) return Woke::Event;
  } else if (result == 0) {
    return monotonicNow() >= deadline ? Woke::Deadline : Woke::Event;
  } else if (watched[0].revents) {
    return Woke::Event;
  } else if (!(input.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    return Woke::Input;
  }
  // A terminal that has gone away will never send a key: end as on a hangup
  // rather than spin on a descriptor that is always "ready".
  raise(SIGHUP);
  return Woke::Event;
}

}  // namespace zarkoven
