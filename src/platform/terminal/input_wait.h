// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <limits>

#include "platform/system/system_clock.h"

namespace zarkoven {

inline constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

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
