#pragma once

#include "platform/system/system_clock.h"

namespace zarkoven {

// Steady time that moves only when the code under test waits or the test says
// so.
class FakeTime : public MonotonicTime {
 public:
  double monotonicSeconds() override { return now; }
  void sleepUntil(double deadline) override {
    if (deadline > now) now = deadline;
  }
  double now = 5000;
};

}  // namespace zarkoven
