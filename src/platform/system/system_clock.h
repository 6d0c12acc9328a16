#pragma once

#include "platform/platform.h"

namespace zarkoven {

// The steady time the timeline runs on. The real clock provides it; speaker
// tests drive a hand-made one so they need not wait.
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
  double place(double seconds);
  // The end of the last span placed.
  double end() const { return end_; }
  void waitForEnd() { time_.sleepUntil(end_); }
  void restart() { running_ = false; }
  MonotonicTime& time() { return time_; }

 private:
  MonotonicTime& time_;
  bool running_ = false;
  double end_ = 0;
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
