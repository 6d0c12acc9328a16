// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "platform/front_end.h"
#include "platform/timeline.h"

namespace zarkoven {

// Seconds on CLOCK_MONOTONIC, the clock every wait of the game is measured on;
// the zero point is arbitrary.
double monotonicNow();

// The kernel lets a timed poll end up to a thousandth of its timeout late,
// whatever the timer slack: a front end's long wait ends this share of it
// early and waits the short rest again, so the last wait of a tune ends on
// time too.
inline constexpr double kPollLateness = 0.002;

// Time of day for the game and steady time for the waits, both from
// CLOCK_MONOTONIC. now() is anchored at the local time of day when the clock is
// made, so setting the system clock never makes it jump, and it runs on past
// 86400 at midnight instead of wrapping (the play time stays a difference).
// The waits keep to the monotonic timeline, whose step is a nanosecond at any
// time of day. Every wait is the attached front end's; without one the clock
// sleeps in the kernel, resuming after a signal's interruption.
class SystemClock : public FrontEndClock, public MonotonicTime {
 public:
  SystemClock();

  float now() override;
  double extendTimeline(double seconds) override;
  void waitForTimeline() override;
  void restartTimeline() override { timeline_.restart(); }

  double monotonicSeconds() override;
  // Sleeps to an absolute deadline, so that a signal that interrupts the wait
  // costs no time.
  void sleepUntil(double deadline) override;

  // The timeline the speakers share with the waits.
  Timeline& timeline() { return timeline_; }

  void attach(FrontEnd* frontEnd) override { frontEnd_ = frontEnd; }

 private:
  FrontEnd* frontEnd_ = nullptr;
  Timeline timeline_{*this};
  double startMonotonic_;
  double startTimeOfDay_;
};

}  // namespace zarkoven
