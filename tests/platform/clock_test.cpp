#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <ctime>
#include <thread>

#include "platform/system/system_clock.h"

namespace zarkoven {
namespace {

double localTimeOfDay() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

TEST(SystemClock, StartsAtTheLocalTimeOfDay) {
  const double before = localTimeOfDay();
  SystemClock clock;
  const double now = clock.now();
  const double after = localTimeOfDay();
  // The whole-second readings around it bracket the clock, unless midnight
  // passed in between.
  if (after < before) GTEST_SKIP() << "midnight passed during the test";
  EXPECT_GE(now, before);
  EXPECT_LT(now, after + 1);
}

TEST(SystemClock, SleepAdvancesBothClocksAtLeastByItsLength) {
  SystemClock clock;
  for (double seconds : {0.0, 0.001, 0.02, 0.05}) {
    const double steadyBefore = clock.monotonicSeconds();
    const float before = clock.now();
    clock.sleep(seconds);
    EXPECT_GE(clock.monotonicSeconds() - steadyBefore, seconds) << seconds;
    // now() is single precision: allow for its step at the time of day.
    EXPECT_GE(clock.now() - before, seconds - 0.008) << seconds;
  }
}

TEST(SystemClock, NeverGoesBackwards) {
  SystemClock clock;
  double steady = clock.monotonicSeconds();
  float now = clock.now();
  for (int i = 0; i < 10000; ++i) {
    const double nextSteady = clock.monotonicSeconds();
    const float nextNow = clock.now();
    ASSERT_GE(nextSteady, steady);
    ASSERT_GE(nextNow, now);
    steady = nextSteady;
    now = nextNow;
  }
}

TEST(SystemClock, IgnoresNegativeAndPastWaits) {
  SystemClock clock;
  for (double seconds : {-1.0, -1e300, 0.0}) clock.sleep(seconds);
  clock.sleepUntil(clock.monotonicSeconds() - 5);
  clock.sleepUntil(-1e300);
  SUCCEED();  // each returned instead of blocking
}

extern "C" void ignoreSignal(int) {}

TEST(SystemClock, SleepResumesAfterAnInterruption) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = ignoreSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART, like the game's own handlers
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

  SystemClock clock;
  const pthread_t sleeper = pthread_self();
  std::atomic<bool> done{false};
  std::thread interrupter([&] {
    for (int i = 0; i < 5 && !done; ++i) {
      timespec pause{0, 15'000'000};
      nanosleep(&pause, nullptr);
      if (!done) pthread_kill(sleeper, SIGUSR1);
    }
  });
  const double start = clock.monotonicSeconds();
  clock.sleep(0.1);
  const double slept = clock.monotonicSeconds() - start;
  done = true;
  interrupter.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_GE(slept, 0.1);
}

}  // namespace
}  // namespace zarkoven
