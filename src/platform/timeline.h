// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The timeline's rule, once for every clock: the real clock runs it on
// CLOCK_MONOTONIC, the tests' virtual clock on virtual time. Plain code, no
// OS, so that a game test meets the very rule the game does.

#include <cmath>

#include "platform/platform.h"

namespace zarkoven {

// The steady time a timeline runs on.
class MonotonicTime {
 public:
  virtual ~MonotonicTime() = default;
  // Seconds on a clock that only moves forward; the zero point is arbitrary.
  virtual double monotonicSeconds() = 0;
  // Blocks until monotonicSeconds() has reached the deadline.
  virtual void sleepUntil(double deadline) = 0;
};

// The running deadline that every timed wait and every sound is placed on
// (see Clock): the speakers and the clock's waits share one.
class Timeline {
 public:
  explicit Timeline(MonotonicTime& time) : time_(time) {}

  // Appends `seconds` (nothing for a negative or non-finite length) and
  // returns where they begin: the end of the previous span, or the present
  // after a restart or when the timeline has fallen too far behind.
  double place(double seconds) { return placeFrom(time_.monotonicSeconds(), seconds); }
  // The same, returning the time from the present to the new end (0 or less
  // when the caller is running that late), as Clock::extendTimeline does.
  double extend(double seconds) {
    const double now = time_.monotonicSeconds();
    const double start = placeFrom(now, seconds);
    // Formed so that a wait from the present is told exactly its own length.
    return (start - now) + lengthOf(seconds);
  }
  // The end of the last span placed.
  double end() const { return end_; }
  void waitForEnd() { time_.sleepUntil(end_); }
  void restart() { running_ = false; }
  MonotonicTime& time() { return time_; }

 private:
  static double lengthOf(double seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  }
  double placeFrom(double now, double seconds) {
    if (!running_ || now - end_ > Clock::kCatchUpLimit) end_ = now;
    running_ = true;
    const double start = end_;
    end_ += lengthOf(seconds);
    return start;
  }

  MonotonicTime& time_;
  bool running_ = false;
  double end_ = 0;
};

}  // namespace zarkoven
