// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/input_wait.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/system/signals.h"

namespace zarkoven {
namespace {

// Long enough that only the signal can end the waits below.
constexpr double kWaitSeconds = 30;

// Waits until the thread `tid` sleeps in the kernel, in the wait under test,
// so that the signal sent next comes during the wait rather than before it.
void waitUntilAsleep(pid_t tid) {
  const std::string path = "/proc/" + std::to_string(tid) + "/stat";
  for (int i = 0; i < kWaitSeconds * 1000; ++i) {
    std::ifstream stat(path);
    const std::string fields{std::istreambuf_iterator<char>(stat), {}};
    // The state follows the command name, which may hold spaces.
    const std::size_t name = fields.rfind(')');
    if (name != std::string::npos && fields.compare(name + 1, 3, " S ") == 0) return;
    usleep(1000);
  }
}

// A resize that comes while the game waits on the clock wakes the wait at
// once, and its flag is there to be taken; one that came before the wait is
// not slept through.
TEST(TerminalInputWait, AResizeWakesTheWaitAtOnce) {
  signals::installTerminalHandlers();
  signals::takeResize();
  const pid_t parent = getpid();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    waitUntilAsleep(parent);
    kill(parent, SIGWINCH);
    _exit(0);
  }
  const double deadline = monotonicNow() + kWaitSeconds;
  Woke woke = Woke::Deadline;
  while (!signals::eventPending() && monotonicNow() < deadline) woke = waitForInput(-1, deadline);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(woke, Woke::Event);
  EXPECT_TRUE(signals::takeResize());
  EXPECT_FALSE(signals::takeResize());

  // A wait without end that only a flag already there can end.
  raise(SIGWINCH);
  EXPECT_EQ(waitForInput(-1, kNoDeadline), Woke::Event);
  EXPECT_TRUE(signals::takeResize());
  EXPECT_EQ(waitForInput(-1, monotonicNow() + 0.01), Woke::Deadline);
}

// The audio library runs threads of its own, and a signal may be handled on
// one of them: the wait still wakes.
TEST(TerminalInputWait, ASignalHandledOnAnotherThreadWakesTheWait) {
  signals::installTerminalHandlers();
  signals::takeResize();
  const pid_t waiter = gettid();
  std::thread other([waiter] {
    waitUntilAsleep(waiter);
    pthread_kill(pthread_self(), SIGWINCH);
  });
  const double deadline = monotonicNow() + kWaitSeconds;
  Woke woke = Woke::Deadline;
  while (!signals::eventPending() && monotonicNow() < deadline) woke = waitForInput(-1, deadline);
  other.join();
  EXPECT_EQ(woke, Woke::Event);
  EXPECT_TRUE(signals::takeResize());
}

TEST(TerminalInputWait, ReadableInputAndAPassedDeadlineAreToldApart) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(waitForInput(fds[0], monotonicNow() - 1), Woke::Deadline);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  // Even past its deadline the wait looks at the input once.
  EXPECT_EQ(waitForInput(fds[0], monotonicNow() - 1), Woke::Input);
  close(fds[0]);
  close(fds[1]);
}

// A fault found while drawing ends the program at the next wait, after the
// clean-up, with its message and status.
TEST(TerminalInputWait, AnExitRequestIsHonouredWithItsMessageAndStatus) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(fds[1], STDERR_FILENO);
    signals::setCleanup([] { std::fputs("clean-up\n", stderr); });
    signals::requestExit("no full screen", 1);
    signals::honourPending();
    std::_Exit(5);
  }
  close(fds[1]);
  std::string said;
  char bytes[256];
  for (ssize_t n; (n = read(fds[0], bytes, sizeof bytes)) > 0;) said.append(bytes, n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(said, "clean-up\nzarkoven: no full screen\n");
}

}  // namespace
}  // namespace zarkoven
