#pragma once

#include "platform/platform.h"

namespace zarkoven {

// The steady time line the speakers pace themselves by. The real clock provides
// it; speaker tests drive a hand-made one so they need not wait.
class MonotonicTime {
 public:
  virtual ~MonotonicTime() = default;
  // Seconds on a clock that only moves forward; the zero point is arbitrary.
  virtual double monotonicSeconds() = 0;
  // Blocks until monotonicSeconds() has reached the deadline.
  virtual void sleepUntil(double deadline) = 0;
};

// What a front end does while the game waits on the clock (a tune, a pause):
// it keeps its picture current (a resized terminal, an exposed window) and
// returns at the deadline, a monotonicSeconds() value. Keys that arrive stay
// for the keyboard.
class FrontEndWait {
 public:
  virtual ~FrontEndWait() = default;
  virtual void waitUntil(double deadline) = 0;
};

// Time of day for the game and steady time for the speakers, both from
// CLOCK_MONOTONIC. now() is anchored at the local time of day when the clock is
// made, so setting the system clock never makes it jump, and it runs on past
// 86400 at midnight instead of wrapping (the play time stays a difference).
class SystemClock : public Clock, public MonotonicTime {
 public:
  SystemClock();

  float now() override;
  // Sleeps to an absolute deadline, so a termination signal that interrupts the
  // wait (after being honoured, if it does not end the program) costs no time.
  void sleep(double seconds) override;

  double monotonicSeconds() override;
  void sleepUntil(double deadline) override;

  // The front end that waits in its own way; nullptr: a plain sleep.
  void setFrontEndWait(FrontEndWait* wait) { frontEndWait_ = wait; }

 private:
  FrontEndWait* frontEndWait_ = nullptr;
  double startMonotonic_;
  double startTimeOfDay_;
};

}  // namespace zarkoven
