// SPDX-License-Identifier: GPL-2.0-or-later
#include "battle/encounter.h"

#include <cstdint>

#include "console/numbers.h"
#include "game/rolls.h"
#include "platform/bits.h"

namespace zarkoven {
namespace {

// The float nearest 74/30, a hair above it, so that level 15 gives 37 and
// level 30 gives 74.
const float kIdsPerLevel = bitCast<float>(std::uint32_t{0x401DDDDE});

// Up to this level every battle draws from the whole range of the level;
// above it only this many in a hundred do, the others from its upper half.
constexpr float kWholeRangeUpToLevel = 10;
constexpr float kWholeRangeChance = 50;

// The monsters past this one, the two bosses and COLOSSO, are met only from
// kStrongestFromLevel on, in either mode.
constexpr float kLastOrdinaryMonsterId = 71;
constexpr float kStrongestFromLevel = 24;

float drawCandidate(Game& game) {
  RandomSource& random = game.platform.random;
  if (game.options.crazyMode) return rollUpTo(random, kMonsterCount);
  const float level = game.hero.level;
  const float maxId = encounterMaxId(level);
  if (level <= kWholeRangeUpToLevel) return rollUpTo(random, maxId);
  if (rollUpTo(random, 100) <= kWholeRangeChance) return rollUpTo(random, maxId);
  const float low = floorOf(maxId / 2);
  return floorOf((maxId - low + 1) * random.next() + low);
}

bool accepted(const Game& game, float id) {
  // In single precision the upper band's sum rounds up to maxId + 1 for the
  // last one or two random values below 1 (at level 30 an id past the table).
  if (!game.options.crazyMode && id > encounterMaxId(game.hero.level)) return false;
  if (id > kLastOrdinaryMonsterId && game.hero.level < kStrongestFromLevel) return false;
  if (id == kFinalBossId && game.hero.bossDefeated == 1) return false;
  if (id == kHiddenBossId && game.hero.bossDefeated == 0) return false;
  return true;
}

}  // namespace

float encounterMaxId(float level) { return floorOf(level * kIdsPerLevel); }

float chooseMonster(Game& game) {
  for (;;) {
    const float id = drawCandidate(game);
    if (accepted(game, id)) return id;
  }
}

}  // namespace zarkoven
