// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "console/numbers.h"
#include "platform/platform.h"

namespace zarkoven {

// A uniform whole number from 1 to n, as every draw of the game is made:
// floor(rand x n) + 1.
inline float rollUpTo(RandomSource& random, float n) { return floorOf(random.next() * n) + 1; }

}  // namespace zarkoven
