// SPDX-License-Identifier: GPL-2.0-or-later
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/system/signals.h"
#include "platform/system/wake_pipe.h"

namespace zarkoven::signals {
namespace {

volatile std::sig_atomic_t received = 0;
// received holds this in place of a signal number when requestExit() asked.
constexpr std::sig_atomic_t kExitRequest = -1;
std::string exitMessage;
int exitStatus = 1;
std::function<void()>& cleanupFunction() {
  static std::function<void()> f;
  return f;
}

extern "C" void onTermination(int sig) {
  received = sig;
  wake();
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

bool pending() { return received != 0; }

void requestExit(std::string message, int status) {
  exitMessage = std::move(message);
  exitStatus = status;
  received = kExitRequest;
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
