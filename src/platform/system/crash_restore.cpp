// SPDX-License-Identifier: GPL-2.0-or-later
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/system/signals.h"

namespace zarkoven::signals {
namespace {

// Filled only while `crashArmed` is 0, so a handler never sees them half written.
volatile std::sig_atomic_t crashArmed = 0;
bool crashHasSettings = false;
termios crashSettings{};
char crashBytes[512];
std::size_t crashLength = 0;
// What each crash signal did before, so that a sanitizer's or debugger's
// handler still gets its report after the terminal has been put back.
struct sigaction crashPrevious[NSIG];

volatile std::sig_atomic_t crashOutput = STDOUT_FILENO;
// A terminal that takes nothing gets this many waits of kCrashWaitMs for room.
constexpr int kCrashWaits = 5;
constexpr int kCrashWaitMs = 20;

extern "C" void onCrash(int sig) {
  const int savedErrno = errno;
  if (crashArmed) {
    if (crashHasSettings) tcsetattr(STDIN_FILENO, TCSANOW, &crashSettings);
    std::size_t done = 0;
    int waits = 0;
    while (done < crashLength) {
      const ssize_t n = write(crashOutput, crashBytes + done, crashLength - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR) && waits++ < kCrashWaits) {
        pollfd room{crashOutput, POLLOUT, 0};
        poll(&room, 1, kCrashWaitMs);
      } else {
        break;
      }
    }
  }
  errno = savedErrno;
  // The signal stays blocked until the handler returns and then meets the
  // action from before (a fault would recur anyway).
  sigaction(sig, &crashPrevious[sig], nullptr);
  raise(sig);
}

}  // namespace

void installCrashHandlers() {
  struct sigaction sa{};
  sa.sa_handler = onCrash;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT}) {
    struct sigaction before{};
    sigaction(sig, nullptr, &before);
    const bool ours = !(before.sa_flags & SA_SIGINFO) && before.sa_handler == onCrash;
    // An ignored SIGQUIT (a game started in the background) must stay ignored:
    // handling it would put the terminal back under a game that goes on.
    if (ours || (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN)) continue;
    crashPrevious[sig] = before;
    sigaction(sig, &sa, nullptr);
  }
}

void setCrashOutput(int descriptor) { crashOutput = descriptor; }

void setCrashRestore(const termios* settings, std::string_view bytes) {
  crashArmed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  crashHasSettings = settings != nullptr;
  if (settings) crashSettings = *settings;
  crashLength = std::min(bytes.size(), sizeof crashBytes);
  if (crashLength > 0) std::memcpy(crashBytes, bytes.data(), crashLength);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  crashArmed = 1;
}

}  // namespace zarkoven::signals
