// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "platform/platform.h"
#include "platform/timeline.h"

namespace zarkoven {

// Seconds on CLOCK_MONOTONIC, the clock every wait of the game is measured on;
// the zero point is arbitrary.
double monotonicNow();

// What a front end does while the game waits on the clock (a tune, a pause):
// it keeps its picture current (a resized terminal, an exposed window) and
// returns at the deadline, a monotonicSeconds() value. Keys that arrive stay
// for the keyboard.
class FrontEndWait {
 public:
  virtual ~FrontEndWait() = default;
  virtual void waitUntil(double deadline) = 0;
};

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
// time of day.
class SystemClock : public Clock, public MonotonicTime {
 public:
  SystemClock();

  float now() override;
  double extendTimeline(double seconds) override;
  void waitForTimeline() override;
  void restartTimeline() override { timeline_.restart(); }

  double monotonicSeconds() override;
  // Sleeps to an absolute deadline, so a termination signal that interrupts the
  // wait (after being honoured, if it does not end the program) costs no time.
  void sleepUntil(double deadline) override;

  // The timeline the speakers share with the waits.
  Timeline& timeline() { return timeline_; }

  // The front end that waits in its own way; nullptr: a plain sleep.
  void setFrontEndWait(FrontEndWait* wait) { frontEndWait_ = wait; }

 private:
  FrontEndWait* frontEndWait_ = nullptr;
  Timeline timeline_{*this};
  double startMonotonic_;
  double startTimeOfDay_;
};

}  // namespace zarkoven
