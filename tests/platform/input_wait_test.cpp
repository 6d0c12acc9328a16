#include "platform/terminal/input_wait.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/system/signals.h"

namespace zarkoven {
namespace {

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
    usleep(50000);
    kill(parent, SIGWINCH);
    _exit(0);
  }
  const double start = monotonicNow();
  Woke woke = Woke::Deadline;
  while (!signals::eventPending() && monotonicNow() < start + 5) {
    woke = waitForInput(-1, start + 5);
  }
  const double waited = monotonicNow() - start;
  waitpid(child, nullptr, 0);
  EXPECT_EQ(woke, Woke::Event);
  EXPECT_LT(waited, 1.0);
  EXPECT_TRUE(signals::takeResize());
  EXPECT_FALSE(signals::takeResize());

  raise(SIGWINCH);
  EXPECT_EQ(waitForInput(-1, monotonicNow() + 5), Woke::Event);
  EXPECT_TRUE(signals::takeResize());
  EXPECT_EQ(waitForInput(-1, monotonicNow() + 0.01), Woke::Deadline);
}

// The audio library runs threads of its own, and a signal may be handled on
// one of them: the wait still wakes.
TEST(TerminalInputWait, ASignalHandledOnAnotherThreadWakesTheWait) {
  signals::installTerminalHandlers();
  signals::takeResize();
  std::thread other([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pthread_kill(pthread_self(), SIGWINCH);
  });
  const double start = monotonicNow();
  Woke woke = Woke::Deadline;
  while (!signals::eventPending() && monotonicNow() < start + 5) {
    woke = waitForInput(-1, start + 5);
  }
  const double waited = monotonicNow() - start;
  other.join();
  EXPECT_EQ(woke, Woke::Event);
  EXPECT_LT(waited, 1.0);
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
