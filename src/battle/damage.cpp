// SPDX-License-Identifier: GPL-2.0-or-later
#include "battle/damage.h"

#include <cmath>

#include "console/numbers.h"
#include "game/rolls.h"

namespace zarkoven {

float rollDamage(RandomSource& random, float attack, float defense, float level) {
  const float r1 = random.next();
  const float a = roundHalfEven(0.75f * attack + 0.25f * attack * r1);
  const float r2 = random.next();
  const float d = roundHalfEven(0.75f * defense + 0.25f * defense * r2);
  if (a > d) return a - d;
  const float lead = d - a;
  // A defender far ahead blocks completely, but only on an even lead.
  if (lead >= 16 && std::fmod(lead, 2.0f) == 0) return 0;
  return rollUpTo(random, level);
}

}  // namespace zarkoven
