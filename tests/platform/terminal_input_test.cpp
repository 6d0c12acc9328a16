// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal's keyboard on a pipe in the place of the terminal, each case in
// a child process whose standard input is that pipe.

#include "platform/terminal/terminal_input.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "file_helpers.h"
#include "platform/platform.h"
#include "platform/system/signals.h"
#include "platform/terminal/input_wait.h"

// The steady clock can be stopped at a moment of the test's choosing: the
// game's code then reads that moment however long it waits, so that a wait
// ends by what comes, never by the clock. Otherwise the call passes through.
namespace {
std::atomic<bool> clockStopped{false};
timespec stoppedAt{};
}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* time) {
  if (clockStopped && clock == CLOCK_MONOTONIC) {
    *time = stoppedAt;
    return 0;
  }
  static auto* original =
      reinterpret_cast<int (*)(clockid_t, timespec*)>(dlsym(RTLD_NEXT, "clock_gettime"));
  return original(clock, time);
}

namespace zarkoven {
namespace {

// Stops the steady clock `seconds` from now.
void stopClockIn(double seconds) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long nanoseconds = now.tv_nsec + static_cast<long>(seconds * 1e9);
  stoppedAt = {now.tv_sec + nanoseconds / 1000000000L, nanoseconds % 1000000000L};
  clockStopped = true;
}

// Waits until the thread `tid` sleeps in the kernel.
void waitUntilAsleep(pid_t tid) {
  const std::string path = "/proc/" + std::to_string(tid) + "/stat";
  for (int i = 0; i < 20000; ++i) {
    std::ifstream stat(path);
    const std::string fields{std::istreambuf_iterator<char>(stat), {}};
    const std::size_t name = fields.rfind(')');
    if (name != std::string::npos && fields.compare(name + 1, 3, " S ") == 0) return;
    usleep(1000);
  }
}

// The terminal around the input: a termination taken ends the child, and
// keys are dropped while it says so.
class Host : public InputHost {
 public:
  void takeEvents() override {
    if (signals::pending()) _exit(7);
  }
  bool dropsKeys() const override { return drops; }
  bool drops = false;
};

// Runs `body` in a child whose standard input is a pipe the body writes to
// through `terminal`; what the body writes to `out` comes back. The child's
// status 7 says that a termination was taken.
testing::ChildOutput withTerminal(const std::function<void(int terminal, int out)>& body) {
  return testing::inChildProcess([&](int out) {
    alarm(20);
    int pipe[2];
    if (::pipe(pipe) != 0 || dup2(pipe[0], STDIN_FILENO) < 0) _exit(2);
    body(pipe[1], out);
    _exit(0);
  });
}

void say(int out, const std::string& text) {
  if (write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
}
void send(int terminal, const std::string& bytes) { say(terminal, bytes); }

// The key nextKey() gives by the deadline, taken, or "none".
std::string next(TerminalInput& input, Host& host, double deadline) {
  const std::string* key = input.nextKey(deadline, host);
  return key ? input.take() : "none";
}

// What the child says, each key on a line of its own.
std::string keysSaid(const std::function<void(int, TerminalInput&, Host&, std::string&)>& play) {
  return withTerminal([&](int terminal, int out) {
           TerminalInput input(true, {}, 3);
           Host host;
           std::string said;
           play(terminal, input, host, said);
           say(out, said);
         })
      .text;
}

// A lone Escape is Escape once the time for a sequence's rest has passed,
// however long the wait for a key was to last.
TEST(TerminalInput, ALoneEscapeIsEscapeWithinTheKeysWait) {
  EXPECT_EQ(keysSaid([](int terminal, TerminalInput& input, Host& host, std::string& said) {
              send(terminal, "\033");
              said = next(input, host, monotonicNow() + 10) == keys::escape ? "escape" : "other";
            }),
            "escape");
}

// A key's bytes that come a few milliseconds apart (a slow line, a terminal
// that writes them one by one) are still the key: its rest is waited for
// until the escape delay has passed. Here the clock stands 10 ms after the
// Escape while the rest comes.
TEST(TerminalInput, TheRestOfAKeyIsWaitedForAFewMilliseconds) {
  EXPECT_EQ(keysSaid([](int terminal, TerminalInput& input, Host& host, std::string& said) {
              send(terminal, "\033");
              said += next(input, host, monotonicNow()) + "\n";
              stopClockIn(0.010);
              const pid_t game = static_cast<pid_t>(syscall(SYS_gettid));
              std::thread line([terminal, game] {
                waitUntilAsleep(game);
                send(terminal, "[B");
              });
              said += next(input, host, monotonicNow() + 10) == keys::down ? "down" : "other";
              line.detach();
            }),
            "none\ndown");
}

// Bytes the terminal had sent while the game was busy belong to the sequence
// they continue: an arrow's last bytes that came after its Escape was read
// still make the arrow.
TEST(TerminalInput, TheRestOfASequenceSentMeanwhileIsReadBeforeItIsCutShort) {
  EXPECT_EQ(keysSaid([](int terminal, TerminalInput& input, Host& host, std::string& said) {
              send(terminal, "\033");
              // Read, and then the game busy for longer than the sequence's rest
              // may take: the clock stands 100 ms on.
              said += next(input, host, monotonicNow()) + "\n";
              send(terminal, "[B");
              stopClockIn(0.100);
              said += next(input, host, monotonicNow() + 10) == keys::down ? "down" : "other";
            }),
            "none\ndown");
}

// The flush drops the keys typed ahead, those already read from the terminal
// too.
TEST(TerminalInput, AFlushDropsTheKeysTypedAhead) {
  EXPECT_EQ(keysSaid([](int terminal, TerminalInput& input, Host& host, std::string& said) {
              send(terminal, "xy");
              said += next(input, host, monotonicNow() + 10) + "\n";
              input.flush();
              send(terminal, "z");
              said += next(input, host, monotonicNow() + 10);
            }),
            "x\nz");
}

// While the terminal hides the grid (a window too small), keys are dropped:
// they would act on a screen the player cannot see.
TEST(TerminalInput, KeysPressedWhileTheGridIsHiddenAreDropped) {
  EXPECT_EQ(keysSaid([](int terminal, TerminalInput& input, Host& host, std::string& said) {
              host.drops = true;
              send(terminal, "x");
              said += next(input, host, monotonicNow() + 0.2) + "\n";
              host.drops = false;
              send(terminal, "y");
              said += next(input, host, monotonicNow() + 10);
            }),
            "none\ny");
}

// Ctrl-C as a terminal that reports keys with their modifiers sends it
// (xterm's modifyOtherKeys, kitty) is the interrupt, as the kernel's own is.
TEST(TerminalInput, CtrlCReportedWithItsModifiersIsTheInterrupt) {
  for (const std::string ctrlC : {"\033[27;5;99~", "\033[99;5u"}) {
    const testing::ChildOutput child = testing::inChildProcess([&](int out) {
      alarm(20);
      int pipe[2];
      if (::pipe(pipe) != 0 || dup2(pipe[0], STDIN_FILENO) < 0) _exit(2);
      signals::installTerminationHandlers();
      TerminalInput input(true, {}, 3);
      Host host;
      send(pipe[1], ctrlC);
      const std::string key = next(input, host, monotonicNow() + 10);
      say(out, "not interrupted: " + key);
      _exit(0);
    });
    EXPECT_EQ(child.text, "") << ::testing::PrintToString(ctrlC);
    EXPECT_FALSE(child.finished);
  }
}

}  // namespace
}  // namespace zarkoven
