#pragma once

#include <limits>

namespace zarkoven {

inline constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

// Seconds on CLOCK_MONOTONIC, the clock the game's waits are measured on.
double monotonicNow();

enum class Woke {
  Input,     // the descriptor has bytes to read
  Deadline,  // the deadline has passed
  Event,     // a signal's flag is waiting to be taken (or the terminal went away)
};

// Blocks in the kernel until the descriptor is readable (never, when it is
// negative), the deadline (a monotonicNow() value) or a watched signal. A
// signal that came before the call is seen at once, never slept through.
Woke waitForInput(int fd, double deadline);

}  // namespace zarkoven
