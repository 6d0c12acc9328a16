// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/system/system_clock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace zarkoven {
namespace {

// Derives both the time of day and the waits from one monotonic clock. The constructor pairs a
// reading of local time with a monotonic one, and now() adds the time passed since. sleepUntil()
// leaves the wait to an attached front end, or else sleeps in the kernel.
double toSeconds(const timespec& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9; }

timespec toTimespec(double seconds) {
  timespec t{};
  double whole = std::floor(seconds);
  long nanoseconds = std::lround((seconds - whole) * 1e9);
  // Rounding can reach a full second: 1.9999999999 gives 1000000000 ns, carried here to 2 s and 0
  // ns. clock_nanosleep() refuses such a tv_nsec, and the wait would end at once.
  if (nanoseconds >= 1000000000L) {
    whole += 1;
    nanoseconds -= 1000000000L;
  }
  t.tv_sec = static_cast<time_t>(whole);
  t.tv_nsec = nanoseconds;
  return t;
}

}  // namespace

double monotonicNow() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return toSeconds(t);
}

SystemClock::SystemClock() {
  tzset();
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  startMonotonic_ = monotonicNow();
  tm local{};
  localtime_r(&wall.tv_sec, &local);
  // Seconds since local midnight: 13:30:15.5 gives 48615.5.
  startTimeOfDay_ =
      local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + wall.tv_nsec * 1e-9;
}

float SystemClock::now() {
  // The sum is made in double and narrowed last, so rounding errors do not add up from call to
  // call.
  return static_cast<float>(startTimeOfDay_ + (monotonicNow() - startMonotonic_));
}

double SystemClock::extendTimeline(double seconds) { return timeline_.extend(seconds); }

void SystemClock::waitForTimeline() { timeline_.waitForEnd(); }

double SystemClock::monotonicSeconds() { return monotonicNow(); }

void SystemClock::sleepUntil(double deadline) {
  if (frontEnd_) {
    frontEnd_->waitUntil(deadline);
    return;
  }
  const double now = monotonicNow();
  // Written as a negation so that a NaN deadline returns too.
  if (!(deadline > now)) return;
  // A deadline beyond any wait the game makes would overflow the timespec.
  constexpr double kLongestWait = 1e7;
  const timespec until = toTimespec(std::min(deadline, now + kLongestWait));
  for (;;) {
    if (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != EINTR) return;
  }
}

}  // namespace zarkoven
