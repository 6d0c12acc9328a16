// SPDX-License-Identifier: GPL-2.0-or-later
#include <csignal>

#include "platform/system/signals.h"
#include "platform/system/wake_pipe.h"

namespace zarkoven::signals {
namespace {

// Turns window resizes, stop requests and resumes into flags that ordinary code takes later. The
// handler only sets a flag and wakes the waits; take() reads and clears it, so several signals of
// one kind before a take count as one. stopProcess() gives SIGTSTP its default action for the stop
// itself and puts the previous one back afterwards.
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t suspendAsked = 0;
volatile std::sig_atomic_t continued = 0;

extern "C" void onTerminalSignal(int sig) {
  if (sig == SIGWINCH) resized = 1;
  if (sig == SIGTSTP) suspendAsked = 1;
  if (sig == SIGCONT) continued = 1;
  wake();
}

bool take(volatile std::sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}

}  // namespace

void installTerminalHandlers() {
  openWakePipe();
  struct sigaction sa{};
  sa.sa_handler = onTerminalSignal;
  sigemptyset(&sa.sa_mask);
  // Without SA_RESTART a blocking read fails with EINTR instead of resuming.
  sa.sa_flags = 0;
  for (int sig : {SIGWINCH, SIGTSTP, SIGCONT}) {
    // A game started with Ctrl-Z ignored (under nohup, say) keeps it ignored.
    struct sigaction before{};
    sigaction(sig, nullptr, &before);
    // sa_handler means something only when SA_SIGINFO is clear, hence the order of these tests.
    if (sig == SIGTSTP && !(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(sig, &sa, nullptr);
  }
}

bool takeResize() { return take(resized); }
bool takeSuspend() { return take(suspendAsked); }
bool takeContinue() { return take(continued); }
bool eventPending() { return pending() || resized || suspendAsked || continued; }

void stopProcess() {
  struct sigaction ours{};
  struct sigaction stop{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigset_t before;
  // raise() on a blocked signal only leaves it pending, and the process would run on instead of
  // stopping here.
  sigprocmask(SIG_UNBLOCK, &unblock, &before);
  raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  // The resume is the caller's to handle, not a second one.
  continued = 0;
}

}  // namespace zarkoven::signals
