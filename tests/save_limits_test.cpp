// SPDX-License-Identifier: GPL-2.0-or-later
// The game never writes a save that its own load refuses: whatever play can
// make of a hero, also of one loaded at the edge of what a load accepts, is
// saved as a record the load takes back.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "save_load_rig.h"

namespace zarkoven::testing {
namespace {

const HeroState kLoadedHero{1, 0, 0, 12, 13, 0, 16, 5, 1, 0, 0};

// Loads the record, runs the keys from the main menu with its cursor on
// `entry`, then saves and loads again: the second load must take the save.
// Returns the messages shown while the keys ran.
std::vector<std::string> playSaveAndLoad(SaveLoadRig& r, const SaveRecord& loaded, int entry,
                                         const std::vector<std::string>& keys) {
  r.putSave(loaded);
  r.load();
  EXPECT_EQ(r.messages().at(2), kLoadedMessage);
  r.waits.clear();
  // Not choose(): the keys may leave the main menu's cursor on another entry.
  r.rig.game.session.menuCursor = entry;
  r.rig.keys.type(keys::enter);
  r.rig.keys.type(keys);
  EXPECT_FALSE(r.rig.runFrom(Step::MainMenu));
  EXPECT_EQ(r.rig.keys.remaining(), 0u);
  const std::vector<std::string> shown = r.messages();
  r.save();
  EXPECT_EQ(r.messages().at(2), kSavedMessage);
  r.load();
  EXPECT_EQ(r.messages().at(2), kLoadedMessage) << "the game's own save was refused";
  return shown;
}

// 999 of a kind is the most a save may hold: the counter refuses the next one
// with its too-many box, as at 99, and leaves the money alone.
TEST(SaveLimits, TheHealingCounterSellsNoCountTheLoadRefuses) {
  SaveLoadRig r;
  HeroState hero = kLoadedHero;
  hero.money = 1000;
  hero.kalvinarCount = 999;
  hero.sorbelCount = 998;
  hero.glavineCount = 999;
  const std::vector<std::string> shown =
      playSaveAndLoad(r, recordOf(hero, 60), 3,
                      {keys::up, keys::enter, keys::enter, "x", keys::down, keys::enter, "x",
                       keys::enter, "x", keys::down, keys::enter, "x", keys::escape, keys::escape});
  // The answer to each purchase, without the questions and menus between them.
  std::vector<std::string> answers;
  for (const std::string& message : shown) {
    if (message.starts_with("│ VOCE") || message.starts_with("│ OBRIGADO")) {
      answers.push_back(message);
    }
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"│ VOCE JA POSSUI     │\n│ MUITOS KALVINARS   │",
                                               "│ OBRIGADO!          │\n│                    │",
                                               "│ VOCE JA POSSUI     │\n│ MUITOS SORBELS     │",
                                               "│ VOCE JA POSSUI     │\n│ MUITOS GLAVINES    │"}));
  const HeroState& after = r.rig.game.hero;
  EXPECT_EQ(after.kalvinarCount, 999);
  EXPECT_EQ(after.sorbelCount, 999);
  EXPECT_EQ(after.glavineCount, 999);
  EXPECT_EQ(after.money, 1000 - 50);
}

// Counts above 99 that a load let through still sell, up to 999.
TEST(SaveLimits, CountsBetweenTheShopsLimitAndTheSavesStillSell) {
  SaveLoadRig r;
  HeroState hero = kLoadedHero;
  hero.money = 10;
  hero.kalvinarCount = 998;
  playSaveAndLoad(r, recordOf(hero, 60), 3, {keys::up, keys::enter, keys::enter, "x"});
  EXPECT_EQ(r.rig.game.hero.kalvinarCount, 999);
  EXPECT_EQ(r.rig.game.hero.money, 0);
}

// The play time stops just below the first time the load refuses, however
// long the game goes on; until then it runs as always.
TEST(SaveLimits, ThePlayTimeStopsBelowTheLoadsLimit) {
  ASSERT_EQ(kLongestPlayTime, std::nextafter(kPlayTimeLimit, 0.0f));
  for (float stored : {std::nextafter(kPlayTimeLimit, 0.0f), kPlayTimeLimit - 3600}) {
    SCOPED_TRACE(stored);
    SaveLoadRig r;
    r.putSave(recordOf(kLoadedHero, stored));
    r.load();
    ASSERT_EQ(r.messages().at(2), kLoadedMessage);
    for (double hours : {1, 24, 24 * 400}) {
      r.rig.clock.advance(hours * 3600);
      r.save();
      const float saved = recordIn(r.saveFile()).playTime;
      EXPECT_LT(saved, kPlayTimeLimit) << hours;
      EXPECT_GE(saved, stored) << hours;
      r.load();
      EXPECT_EQ(r.messages().at(2), kLoadedMessage) << hours;
    }
    EXPECT_EQ(r.rig.game.playTime(), kLongestPlayTime);
  }
}

TEST(SaveLimits, TheSessionClockRunsAsBeforeBelowTheLimit) {
  struct Case {
    float startTime, now, expected;
  };
  const Case cases[] = {
      {36000, 36012.5f, 12.5f},
      {80000, 100, 6500},  // past midnight: corrected once
      {-3600, 0, 3600},
      {-(kPlayTimeLimit - 64), 0, kPlayTimeLimit - 64},
      {-(kPlayTimeLimit - 64), 86399, kLongestPlayTime},
      {-kPlayTimeLimit, 0, kLongestPlayTime},
      {-3.0e9f, 50000, kLongestPlayTime},
  };
  for (const Case& c : cases) {
    SessionClock clock{c.startTime};
    EXPECT_EQ(clock.elapsedSeconds(c.now), c.expected) << c.startTime << " " << c.now;
  }
}

// A victory over a loaded hero with the most experience and money a record
// holds: the numbers grow past their fields in play and are saved at the
// fields' limits, which the load accepts.
TEST(SaveLimits, AVictoryBeyondTheLargestNumbersStillSaves) {
  SaveLoadRig r;
  r.rig.game.options.noSound = true;
  HeroState hero = kLoadedHero;
  // 2^31: the float that the largest 32-bit count, 2147483647, rounds to.
  hero.exp = hero.money = 2147483648.0F;
  // GOSMA; the hero first; one blow of the strongest weapon.
  r.rig.random.script({0, 0, 0, 0});
  const std::vector<std::string> shown = playSaveAndLoad(
      r, recordOf(hero, 60), 2, {keys::enter, keys::enter, keys::enter, keys::enter, keys::enter});
  EXPECT_EQ(shown.at(shown.size() - 2), "│ VOCE RECEBEU 3     │\n│ TALVEKS            │");
  EXPECT_EQ(r.rig.game.hero.level, 2);
  EXPECT_EQ(recordIn(r.saveFile()).exp, 2147483647);
  EXPECT_EQ(recordIn(r.saveFile()).money, 2147483647);
}

// What the shop sells and what a level-up leaves are rows the load accepts:
// every item on sale, and the full HP of a level at the level above it.
TEST(SaveLimits, EveryItemOnSaleAndEveryLevelUpIsLoadable) {
  const GameTables& tables = loadGameTables();
  auto loadable = [&](auto change) {
    SaveRecord record = recordOf(kLoadedHero, 60);
    change(record);
    return couldComeFromPlay(record, tables);
  };
  for (int id : tables.weaponsOnSale) {
    EXPECT_TRUE(loadable([&](SaveRecord& r) { r.weaponId = id; })) << id;
  }
  for (int id : tables.armorsOnSale) {
    EXPECT_TRUE(loadable([&](SaveRecord& r) { r.armorId = id; })) << id;
  }
  for (int id : tables.shieldsOnSale) {
    EXPECT_TRUE(loadable([&](SaveRecord& r) { r.shieldId = id; })) << id;
  }
  for (int level = 1; level < kTopLevel; ++level) {
    EXPECT_TRUE(loadable([&](SaveRecord& r) {
      r.level = level + 1;
      r.hp = static_cast<std::int32_t>(tables.levels[level].maxHp);
    })) << level;
  }
}

}  // namespace
}  // namespace zarkoven::testing
