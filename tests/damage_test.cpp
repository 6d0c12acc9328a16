// SPDX-License-Identifier: GPL-2.0-or-later
#include "battle/damage.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/doubles.h"

namespace zarkoven::testing {
namespace {

// The last float below 1: the largest value a random draw can give.
constexpr float kTop = 0.99999994f;

TEST(RollDamage, FollowsTheRollStepByStepInSinglePrecision) {
  struct Case {
    const char* what;
    float attack, defense, level;
    std::vector<float> draws;
    float damage;
    int drawsUsed;
  } cases[] = {
      // a = 12, d = 7: through, the level does not matter.
      {"a beats d", 12, 9, 1, {0.99f, 0}, 5, 2},
      {"a beats d by one", 13, 16, 30, {0.99f, 0}, 1, 2},
      // a = 9 = d: not through, 1 to level.
      {"equal values", 12, 12, 4, {0, 0, 0.5f}, 3, 3},
      {"level 1 always 1", 12, 12, 1, {0, 0, kTop}, 1, 3},
      {"top of the level range", 12, 12, 30, {0, 0, kTop}, 30, 3},
      {"bottom of the level range", 12, 12, 30, {0, 0, 0}, 1, 3},
      // a = 15 against d = 30, 31, 32, 33, 34.
      {"lead 15 still hurts", 20, 40, 10, {0, 0, 0.99f}, 10, 3},
      {"lead 16 even blocks", 20, 40, 10, {0, 0.1f}, 0, 2},
      {"lead 17 odd hurts", 20, 40, 30, {0, 0.2f, 0.5f}, 16, 3},
      {"lead 18 even blocks", 20, 40, 10, {0, 0.3f}, 0, 2},
      {"lead 19 odd hurts", 20, 40, 2, {0, 0.4f, 0.5f}, 2, 3},
      // 0.75 * 14 = 10.5 rounds to 10 and 0.75 * 10 = 7.5 to 8.
      {"halves round to even", 14, 10, 1, {0, 0}, 2, 2},
      // 9 + 3 * 0.5 = 10.5 rounds to 10; half up would give 11.
      {"a half from the random term", 12, 4, 1, {0.5f, 0}, 7, 2},
      // Each sum is exactly x.5 in single precision but not in double, so a
      // double evaluation would round the other way.
      {"single precision: 133.5 to 134", 143, 1, 1, {12318932 * 0x1p-24f, 0}, 133, 2},
      {"single precision: 152.5 to 152", 159, 1, 1, {14033772 * 0x1p-24f, 0}, 151, 2},
      // a = 44, d = 188 (187.5 to even): a level-30 hero against the strongest
      // defence is blocked.
      {"strong defence blocks", 59, 250, 30, {0, 0}, 0, 2},
      {"strong defence, odd lead", 60, 250, 30, {0, 0, 0}, 1, 3},
  };
  for (const Case& c : cases) {
    ScriptedRandom random;
    random.script(c.draws);
    random.fallback = 0.75f;
    EXPECT_EQ(rollDamage(random, c.attack, c.defense, c.level), c.damage) << c.what;
    EXPECT_EQ(random.draws, c.drawsUsed) << c.what;
  }
}

TEST(RollDamage, IsNeverNegativeAndZeroOnlyOnAnEvenLeadOfSixteenOrMore) {
  const float grid[] = {0, 0.1f, 0.25f, 0.5f, 0.7f, 0.9f, kTop};
  for (float attack : {8.f, 12.f, 20.f, 60.f, 136.f, 255.f}) {
    for (float defense : {9.f, 13.f, 40.f, 120.f, 250.f}) {
      for (float r1 : grid) {
        for (float r2 : grid) {
          ScriptedRandom random;
          random.script({r1, r2, kTop});
          const float damage = rollDamage(random, attack, defense, 30);
          EXPECT_GE(damage, 0);
          if (damage == 0) {
            EXPECT_EQ(random.draws, 2) << attack << " " << defense;
          }
          // A third draw is the 1-to-level roll, here at its top.
          if (random.draws == 3) {
            EXPECT_EQ(damage, 30) << attack << " " << defense;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace zarkoven::testing
