// SPDX-License-Identifier: GPL-2.0-or-later
#include "battle/encounter.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "support/rig.h"

namespace zarkoven::testing {
namespace {

constexpr float kTop = 0.99999994f;

class EncounterTest : public ::testing::Test {
 protected:
  void SetUp() override { rig.newGame(); }

  float choose(float level, bool crazy, float bossDefeated, const std::vector<float>& draws) {
    rig.game.hero.level = level;
    rig.game.hero.bossDefeated = bossDefeated;
    rig.game.options.crazyMode = crazy;
    rig.random.script(draws);
    return chooseMonster(rig.game);
  }

  Rig rig;
};

// The top of the lower band (its last random value below 1) is maxId, and
// the bottom of the upper band (random value 0) is low.
TEST_F(EncounterTest, MaxIdAndLowOfEveryLevel) {
  const int maxIds[31] = {0,  2,  4,  7,  9,  12, 14, 17, 19, 22, 24, 27, 29, 32, 34, 37,
                          39, 41, 44, 46, 49, 51, 54, 56, 59, 61, 64, 66, 69, 71, 74};
  const int lows[31] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  13, 14, 16, 17, 18,
                        19, 20, 22, 23, 24, 25, 27, 28, 29, 30, 32, 33, 34, 35, 37};
  for (int level = 1; level <= 30; ++level) {
    const float l = static_cast<float>(level);
    EXPECT_EQ(encounterMaxId(l), maxIds[level]) << level;
    if (level <= 10) {
      EXPECT_EQ(choose(l, false, 0, {kTop}), maxIds[level]) << level;
      continue;
    }
    EXPECT_EQ(choose(l, false, 0, {0, kTop}), maxIds[level]) << level;
    EXPECT_EQ(choose(l, false, 0, {0.5f, 0}), lows[level]) << level;
  }
}

// Many draws at every level, in both modes and with both boss flags: every id
// met lies in its range, every id of the range that the rules allow is met,
// and the rejected ones never are.
TEST_F(EncounterTest, EveryLevelMeetsExactlyTheIdsItsRangeAndTheBossRulesAllow) {
  std::mt19937 engine(20240601);
  std::vector<float> draws{0, kTop, 0.5f, kTop, kTop, 0, kTop, kTop};
  for (int i = 0; i < 6000; ++i) draws.push_back(static_cast<float>(engine() >> 8) * 0x1p-24f);
  rig.random.fallback = 0;  // id 1, always accepted: the last choice ends

  for (bool crazy : {false, true}) {
    for (float boss : {0.f, 1.f}) {
      for (int level = 1; level <= 30; ++level) {
        rig.game.hero.level = static_cast<float>(level);
        rig.game.hero.bossDefeated = boss;
        rig.game.options.crazyMode = crazy;
        rig.random.script(draws);
        const int before = rig.random.draws;
        std::set<int> seen;
        while (rig.random.draws - before < static_cast<int>(draws.size())) {
          seen.insert(static_cast<int>(chooseMonster(rig.game)));
        }
        std::set<int> allowed;
        const int top = crazy ? 74 : static_cast<int>(encounterMaxId(static_cast<float>(level)));
        for (int id = 1; id <= top; ++id) {
          if (id > 71 && level < 24) continue;
          if (id == 72 && boss == 1) continue;
          if (id == 73 && boss == 0) continue;
          allowed.insert(id);
        }
        EXPECT_EQ(seen, allowed) << "level " << level << " crazy " << crazy << " boss " << boss;
      }
    }
  }
}

TEST_F(EncounterTest, DrawsFollowTheBandsAndRejectedChoicesAreDrawnAgain) {
  struct Case {
    const char* what;
    float level;
    bool crazy;
    float boss;
    std::vector<float> draws;
    float id;
    int drawsUsed;
  } cases[] = {
      {"level 1: 1 or 2", 1, false, 0, {0.5f}, 2, 1},
      {"level 10: top of 1-24", 10, false, 0, {kTop}, 24, 1},
      {"level 11, band 50: 1-27", 11, false, 0, {0.49f, 0}, 1, 2},
      {"level 11, band 51: 13-27", 11, false, 0, {0.5f, 0}, 13, 2},
      {"level 11, upper band's top", 11, false, 0, {0.5f, 0.99f}, 27, 2},
      {"level 30: the final boss", 30, false, 0, {0, 0.965f}, 72, 2},
      {"level 30: the final boss once beaten", 30, false, 1, {0, 0.965f, 0, 0.5f}, 38, 4},
      {"level 30: the hidden boss before", 30, false, 0, {0, 0.98f, 0, 0.5f}, 38, 4},
      {"level 30: the hidden boss after", 30, false, 1, {0, 0.98f}, 73, 2},
      {"level 30: 74 in either case", 30, false, 1, {0.99f, 0.99f}, 74, 2},
      {"crazy level 23: no 74", 23, true, 0, {0.99f, 0.2f}, 15, 2},
      {"crazy level 24: 74", 24, true, 0, {0.99f}, 74, 1},
      {"crazy level 1: 71", 1, true, 0, {0.95f}, 71, 1},
      // The upper band's sum rounds up to maxId + 1 for the last random values
      // below 1: drawn again, never monster 75 at level 30 or the final boss
      // at level 29.
      {"level 30, upper band at the top", 30, false, 0, {0.99f, kTop, 0, 0}, 1, 4},
      {"level 29, upper band at the top", 29, false, 0, {0.99f, kTop, 0.99f, 0}, 35, 4},
      {"level 11, upper band at the top", 11, false, 0, {0.5f, kTop, 0.5f, 0}, 13, 4},
  };
  for (const Case& c : cases) {
    const int before = rig.random.draws;
    EXPECT_EQ(choose(c.level, c.crazy, c.boss, c.draws), c.id) << c.what;
    EXPECT_EQ(rig.random.draws - before, c.drawsUsed) << c.what;
  }
}

}  // namespace
}  // namespace zarkoven::testing
