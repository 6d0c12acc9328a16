// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <limits>
#include <thread>
#include <vector>

#include "platform/audio/speakers.h"
#include "platform/environment.h"
#include "platform/front_end.h"
#include "platform/system/system_clock.h"
#include "support/doubles.h"

namespace zarkoven {
namespace {

// The local time of day as precisely as the system tells it.
double localTimeOfDay() {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  std::tm local{};
  localtime_r(&wall.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + wall.tv_nsec * 1e-9;
}

// Half the step of a single-precision number near `seconds`: how far the
// clock's reading may lie from the exact time. It grows with the time of day,
// to 1/256 s from 18:12:16 on, where the float's exponent changes.
double halfStep(double seconds) {
  const float value = static_cast<float>(seconds);
  return (std::nextafter(value, 2 * kSecondsPerDay) - value) / 2;
}

// Sets TZ for the life of the object, so that the local time of day is
// `timeOfDay` seconds when it is made.
class LocalTimeOfDay {
 public:
  explicit LocalTimeOfDay(double timeOfDay) {
    const long utc = static_cast<long>(std::time(nullptr) % 86400);
    // POSIX: local = UTC - offset, the offset written after the zone's name.
    const long offset = ((utc - static_cast<long>(timeOfDay)) % 86400 + 86400) % 86400;
    char zone[32];
    std::snprintf(zone, sizeof zone, "ZKT+%02ld:%02ld:%02ld", offset / 3600, offset / 60 % 60,
                  offset % 60);
    environment_.set("TZ", zone);
    tzset();
  }
  ~LocalTimeOfDay() {
    environment_.restore();
    tzset();
  }
  LocalTimeOfDay(const LocalTimeOfDay&) = delete;
  LocalTimeOfDay& operator=(const LocalTimeOfDay&) = delete;

 private:
  testing::ScopedEnvironment environment_;
};

TEST(SystemClock, StartsAtTheLocalTimeOfDay) {
  // Just after midnight, the afternoon, just past 18:12:16 (where the step
  // doubles to 1/128 s) and late evening, whenever the test runs.
  for (double timeOfDay : {600.0, 15 * 3600.0, 65536.0 + 20, 86400.0 - 600}) {
    LocalTimeOfDay zone(timeOfDay);
    const double before = localTimeOfDay();
    SystemClock clock;
    const double now = clock.now();
    const double after = localTimeOfDay();
    // The readings around it bracket the clock, but for its own rounding.
    EXPECT_GE(now, before - halfStep(before)) << timeOfDay;
    EXPECT_LE(now, after + halfStep(after)) << timeOfDay;
  }
}

TEST(SystemClock, WaitAdvancesBothClocksAtLeastByItsLength) {
  SystemClock clock;
  for (double seconds : {0.0, 0.001, 0.02, 0.05}) {
    clock.restartTimeline();
    const double steadyBefore = clock.monotonicSeconds();
    const float before = clock.now();
    clock.wait(seconds);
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

// Each of these returns at once (one that blocked would run into the test's
// time limit) and leaves nothing on the timeline: its end stays a time
// between the first wait and the present, so that the next wait lasts its
// own length from there, cut short neither by a NaN nor by a far past.
TEST(SystemClock, IgnoresNegativeAndPastWaits) {
  SystemClock clock;
  clock.restartTimeline();
  const double start = clock.monotonicSeconds();
  clock.wait(0);
  for (double seconds :
       {-1.0, -1e300, 0.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
    clock.wait(seconds);
    const double end = clock.timeline().end();
    EXPECT_TRUE(std::isfinite(end)) << seconds;
    EXPECT_GE(end, start) << seconds;
    EXPECT_LE(end, clock.monotonicSeconds()) << seconds;
  }
  clock.sleepUntil(clock.monotonicSeconds() - 5);
  clock.sleepUntil(-1e300);
  clock.sleepUntil(std::nan(""));
  // The next wait is placed after the end they left, and lasts to its own.
  const double end = clock.timeline().end();
  clock.wait(0.02);
  EXPECT_GE(clock.timeline().end(), end + 0.02);
  EXPECT_GE(clock.monotonicSeconds(), clock.timeline().end());
}

TEST(Timeline, PlacesEachSpanAtTheEndOfThePreviousOne) {
  struct Step {
    double late;  // time spent before the span is placed
    double seconds;
    double expectedStart;  // after the first span's start
  };
  const double limit = Clock::kCatchUpLimit;
  const std::vector<Step> steps = {
      {0, 0.5, 0},
      {0.003, 0.1, 0.5},  // late: caught up
      {0, -1, 0.6},       // nothing
      {0, std::nan(""), 0.6},
      {0.1, 0.0035, 0.6},           // later than the span itself: caught up all the same
      {0, 1, 0.6035},               // (ends in the future again)
      {limit * 0.99, 0.1, 1.6035},  // just within the limit: still caught up
      {0, 1, 1.7035},
      {limit * 1.01, 0.1, 2.7035 + limit * 1.01},  // stopped, not slow: from the present
  };
  testing::VirtualTime time(5000);
  Timeline timeline(time);
  const double origin = time.now;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    time.now += steps[i].late;
    EXPECT_NEAR(timeline.place(steps[i].seconds) - origin, steps[i].expectedStart, 1e-9) << i;
    timeline.waitForEnd();
  }
}

TEST(Timeline, TellsTheTimeLeftToItsEnd) {
  testing::VirtualTime time(5000);
  Timeline timeline(time);
  // From the present: exactly the wait's own length, whatever the zero point.
  EXPECT_EQ(timeline.extend(0.1), 0.1);
  time.now += 0.03;  // working, not waiting
  EXPECT_NEAR(timeline.extend(0.2), 0.27, 1e-12);
  time.now += 0.4;
  EXPECT_NEAR(timeline.extend(0.1), -0.03, 1e-12);  // late: the next span catches up
  timeline.waitForEnd();
  time.now += Clock::kCatchUpLimit * 1.01;
  EXPECT_EQ(timeline.extend(0.1), 0.1);
}

TEST(Timeline, StartsFromThePresentAfterARestart) {
  testing::VirtualTime time(5000);
  Timeline timeline(time);
  timeline.place(1);
  timeline.waitForEnd();
  time.now += 0.3;  // the player took 0.3 s to press a key
  timeline.restart();
  EXPECT_DOUBLE_EQ(timeline.place(0.1), time.now);
  // A key that cut a wait short: the next wait starts from the key, not from
  // the end the cut wait would have had.
  time.now += 0.05;
  timeline.restart();
  EXPECT_DOUBLE_EQ(timeline.place(0.1), time.now);
}

// A front end that only keeps the deadlines of the waits it is given.
class WaitingFrontEnd : public FrontEnd {
 public:
  void printLine(std::string_view) override {}
  void present(const TextScreen&) override {}
  std::string readKey() override { return keys::enter; }
  bool waitForKey(double) override { return false; }
  void flush() override {}
  void narrate(std::string_view, Urgency) override {}
  void waitUntil(double deadline) override { deadlines.push_back(deadline); }
  std::vector<double> deadlines;
};

// The platform put together over a front end spends every wait of its clock,
// a sound's too, in that front end, which keeps answering meanwhile (a resized
// terminal, an exposed window, the browser's frame); let go of, the clock
// sleeps by itself again.
TEST(SystemClock, TheAssembledPlatformWaitsInItsFrontEnd) {
  SystemClock clock;
  WaitingFrontEnd frontEnd;
  SilentSpeaker speaker(clock.timeline());
  testing::MemoryFiles files;
  testing::ScriptedRandom random;
  Platform platform = assemblePlatform(frontEnd, speaker, files, clock, random);
  clock.restartTimeline();
  platform.clock.wait(0.01);
  ASSERT_EQ(frontEnd.deadlines.size(), 1u);
  EXPECT_DOUBLE_EQ(frontEnd.deadlines[0], clock.timeline().end());
  const Tone tone{440, 0.01};
  platform.speaker.play(std::span(&tone, 1), "");
  ASSERT_EQ(frontEnd.deadlines.size(), 2u);
  EXPECT_DOUBLE_EQ(frontEnd.deadlines[1], clock.timeline().end());

  clock.attach(nullptr);
  platform.clock.wait(0.01);
  EXPECT_EQ(frontEnd.deadlines.size(), 2u);
  EXPECT_GE(clock.monotonicSeconds(), clock.timeline().end());
}

extern "C" void ignoreSignal(int) {}

TEST(SystemClock, SleepResumesAfterAnInterruption) {
  struct sigaction action{};
  struct sigaction previous{};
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
  clock.restartTimeline();
  clock.wait(0.1);
  const double slept = clock.monotonicSeconds() - start;
  done = true;
  interrupter.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_GE(slept, 0.1);
}

}  // namespace
}  // namespace zarkoven
