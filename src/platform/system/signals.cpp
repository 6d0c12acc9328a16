#include "platform/system/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zarkoven::signals {
namespace {

volatile std::sig_atomic_t received = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t suspendAsked = 0;
volatile std::sig_atomic_t continued = 0;
// received holds this in place of a signal number when requestExit() asked.
constexpr std::sig_atomic_t kExitRequest = -1;
std::string exitMessage;
int exitStatus = 1;
std::function<void()>& cleanupFunction() {
  static std::function<void()> f;
  return f;
}

// A signal may be delivered to any thread (the audio library has its own), so
// besides its flag each handler writes a byte here, which the waits watch.
int wakePipe[2] = {-1, -1};

void openWakePipe() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = -1;
}

void wake() {
  if (wakePipe[1] < 0) return;
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = write(wakePipe[1], &byte, 1);
  errno = saved;
}

extern "C" void onTermination(int sig) {
  received = sig;
  wake();
}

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

// Filled only while `crashArmed` is 0, so a handler never sees them half written.
volatile std::sig_atomic_t crashArmed = 0;
bool crashHasSettings = false;
termios crashSettings{};
char crashBytes[512];
std::size_t crashLength = 0;
// What each crash signal did before, so that a sanitizer's or debugger's
// handler still gets its report after the terminal has been put back.
struct sigaction crashPrevious[NSIG];

extern "C" void onCrash(int sig) {
  if (crashArmed) {
    if (crashHasSettings) tcsetattr(STDIN_FILENO, TCSANOW, &crashSettings);
    std::size_t done = 0;
    while (done < crashLength) {
      const ssize_t n = write(STDOUT_FILENO, crashBytes + done, crashLength - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  // The signal stays blocked until the handler returns and then meets the
  // action from before (a fault would recur anyway).
  sigaction(sig, &crashPrevious[sig], nullptr);
  raise(sig);
}

}  // namespace

void installTerminationHandlers() {
  openWakePipe();
  struct sigaction sa{};
  sa.sa_handler = onTermination;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocking wait must wake up and look at the flag
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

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

bool pending() { return received != 0; }

void requestExit(std::string message, int status) {
  exitMessage = std::move(message);
  exitStatus = status;
  received = kExitRequest;
}

void installTerminalHandlers() {
  openWakePipe();
  struct sigaction sa{};
  sa.sa_handler = onTerminalSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (int sig : {SIGWINCH, SIGTSTP, SIGCONT}) {
    // A game started with Ctrl-Z ignored (under nohup, say) keeps it ignored.
    struct sigaction before{};
    sigaction(sig, nullptr, &before);
    if (sig == SIGTSTP && !(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(sig, &sa, nullptr);
  }
}

bool takeResize() { return take(resized); }
bool takeSuspend() { return take(suspendAsked); }
bool takeContinue() { return take(continued); }
bool eventPending() { return received || resized || suspendAsked || continued; }

int wakeDescriptor() { return wakePipe[0]; }

void drainWakes() {
  char bytes[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

void addWatched(sigset_t& set) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(&set, sig);
}

BlockedForNewThreads::BlockedForNewThreads() {
  sigset_t blocked;
  sigemptyset(&blocked);
  addWatched(blocked);
  sigaddset(&blocked, SIGQUIT);
  pthread_sigmask(SIG_BLOCK, &blocked, &saved_);
}

BlockedForNewThreads::~BlockedForNewThreads() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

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
  sigprocmask(SIG_UNBLOCK, &unblock, &before);
  raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  // The resume is the caller's to handle, not a second one.
  continued = 0;
}

void setCleanup(std::function<void()> cleanup) { cleanupFunction() = std::move(cleanup); }

void honourPending() {
  const int sig = received;
  if (sig == 0) return;
  if (auto cleanup = std::exchange(cleanupFunction(), nullptr)) cleanup();
  if (sig == kExitRequest) {
    std::fprintf(stderr, "zarkoven: %s\n", exitMessage.c_str());
    std::exit(exitStatus);
  }
  if (sig == SIGINT) std::exit(0);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  std::_Exit(128 + sig);
}

}  // namespace zarkoven::signals
