// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/system/wake_pipe.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/system/signals.h"

namespace zarkoven::signals {
namespace {

// Carries the news of a signal from its handler to the waits through a non-blocking pipe, and
// keeps signals away from new threads. The installers call openWakePipe() before they set a
// handler, since wake() does nothing without a pipe. The waits watch the read end and empty it
// with drainWakes().
int wakePipe[2] = {-1, -1};

}  // namespace

void openWakePipe() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = -1;
}

void wake() {
  if (wakePipe[1] < 0) return;
  const int saved = errno;
  const char byte = 0;
  // If the pipe is full the write fails at once and nothing is lost, as the bytes already there
  // keep the read end readable.
  [[maybe_unused]] const ssize_t n = write(wakePipe[1], &byte, 1);
  errno = saved;
}

int wakeDescriptor() { return wakePipe[0]; }

void drainWakes() {
  char bytes[64];
  // On an empty pipe the non-blocking read() returns -1, which ends the loop.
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
  // saved_ holds the calling thread's whole mask, so the object must be destroyed on the same
  // thread, and nested ones in reverse order.
  pthread_sigmask(SIG_BLOCK, &blocked, &saved_);
}

BlockedForNewThreads::~BlockedForNewThreads() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace zarkoven::signals
