// SPDX-License-Identifier: GPL-2.0-or-later
// The game's signal handlers, each installed in a child process of its own:
// a handler stays for the life of the process that installed it.

#include "platform/system/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "file_helpers.h"

namespace zarkoven::signals {
namespace {

bool ignored(int sig) {
  struct sigaction now{};
  sigaction(sig, nullptr, &now);
  return !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN;
}

// What a child started ignoring Ctrl-Z and SIGQUIT, or not, finds of them
// once it has installed the game's handlers.
std::string handledAfterIgnoring(bool ignoring) {
  return testing::inChildProcess([ignoring](int out) {
           // As the game was started: a shell's background job, say, starts
           // with SIGQUIT ignored.
           signal(SIGTSTP, ignoring ? SIG_IGN : SIG_DFL);
           signal(SIGQUIT, ignoring ? SIG_IGN : SIG_DFL);
           installTerminalHandlers();
           installCrashHandlers();
           const std::string seen =
               std::string(ignored(SIGTSTP) ? "TSTP ignored" : "TSTP handled") +
               (ignored(SIGQUIT) ? ", QUIT ignored" : ", QUIT handled");
           _exit(write(out, seen.data(), seen.size()) == static_cast<ssize_t>(seen.size()) ? 0 : 1);
         })
      .text;
}

// A game started with Ctrl-Z and SIGQUIT ignored (in the background, or by a
// shell without job control) keeps them ignored: stopped, it would stay
// stopped where nothing continues it, and a SIGQUIT handled would put the
// terminal back under a game that goes on.
TEST(SignalHandlers, WhatTheGameWasStartedIgnoringStaysIgnored) {
  EXPECT_EQ(handledAfterIgnoring(true), "TSTP ignored, QUIT ignored");
  EXPECT_EQ(handledAfterIgnoring(false), "TSTP handled, QUIT handled");
}

// A crash puts the terminal back as far as the terminal lets it: one that
// takes nothing (held by Ctrl-S, say) is waited for a moment only, and then
// the signal goes on and ends the program. A handler that waited for ever
// would end here by the alarm instead.
TEST(SignalHandlers, ACrashDoesNotWaitForATerminalThatTakesNothing) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    int full[2];
    if (pipe2(full, O_NONBLOCK) != 0) _exit(2);
    const char bytes[4096] = {};
    while (write(full[1], bytes, sizeof bytes) > 0) {
    }
    if (errno != EAGAIN) _exit(3);
    setCrashOutput(full[1]);
    setCrashRestore(nullptr, "\033[?1049l");
    installCrashHandlers();
    raise(SIGABRT);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "ended with status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
}

}  // namespace
}  // namespace zarkoven::signals
