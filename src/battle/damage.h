// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "platform/platform.h"

namespace zarkoven {

// The damage of one blow, the same for both sides; `level` is always the
// hero's. Draws two random values, or three when the defender is not beaten
// outright and does not block completely.
float rollDamage(RandomSource& random, float attack, float defense, float level);

}  // namespace zarkoven
