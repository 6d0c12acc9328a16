// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/numbers.h"
#include "game/game_tables.h"
#include "platform/bits.h"

namespace zarkoven {
namespace {

// Compares the game tables with expected values written out here, and checks the highest id that
// each level's multiplier yields. The table tests share one const reference and only read through
// it, so they don't depend on the order they run in. Tables are indexed directly by level or id,
// starting at 1, while the expected arrays start at 0, hence the `- 1` in the loops.
const GameTables& t = loadGameTables();

TEST(Tables, LevelTableHoldsTheGameValues) {
  const float maxHp[] = {16,  20,  25,  34,  45,  54,  66,  76,  81,  93,  99,  111, 123, 132, 140,
                         153, 159, 166, 173, 182, 187, 192, 200, 204, 208, 210, 212, 214, 216, 218};
  const float expNext[] = {20,    50,    100,   230,   330,   450,   600,   800,   1050,  1300,
                           1700,  2200,  2800,  3500,  4100,  5000,  6000,  7200,  8500,  10000,
                           12000, 14500, 17500, 23000, 30000, 38000, 45000, 52000, 63000, 0};
  const float attack[] = {8,  10, 12, 14, 15, 18, 21, 23, 24, 25, 27, 30, 31, 34, 36,
                          38, 40, 41, 43, 44, 46, 48, 49, 50, 51, 52, 53, 54, 55, 56};
  const float defense[] = {8,  11, 15, 20,  24,  27,  30,  33,  40,  51,  60,  64,  68,  75,  80,
                           85, 90, 96, 100, 107, 110, 112, 113, 114, 115, 119, 117, 118, 119, 120};
  for (int level = 1; level <= 30; ++level) {
    const LevelRow& row = t.levels[level];
    // EXPECT lets the loop go on after a mismatch, so one run lists every wrong cell with its
    // level.
    EXPECT_EQ(row.maxHp, maxHp[level - 1]) << level;
    EXPECT_EQ(row.expNext, expNext[level - 1]) << level;
    EXPECT_EQ(row.attack, attack[level - 1]) << level;
    EXPECT_EQ(row.defense, defense[level - 1]) << level;
  }
  // Row 0 exists only so that a level can be used as the index; it must stay zero.
  EXPECT_EQ(t.levels[0].maxHp, 0);
}

TEST(Tables, MonsterTableRowsAndNames) {
  struct Row {
    int id;
    // Float fields make the expected side deduce std::array<float, 6>, the type the table side
    // must also have for == to compile.
    float hp, attack, defense, exp, money, escape;
  } rows[] = {{1, 8, 13, 9, 2, 3, 100},         {2, 11, 12, 10, 2, 6, 50},
              {35, 76, 77, 63, 18, 105, 50},    {53, 125, 120, 100, 0, 0, 0},
              {61, 165, 172, 104, 60, 0, 50},   {62, 170, 200, 98, 100, 0, 0},
              {65, 185, 135, 102, 30, 254, 80}, {71, 233, 180, 85, 25, 140, 40},
              {72, 238, 230, 180, 0, 0, 30},    {73, 255, 255, 150, 0, 0, 30},
              {74, 255, 150, 250, 10, 0, 0}};
  for (const Row& r : rows) {
    const MonsterRow& m = t.monsters[r.id];
    // Both arrays must list the columns in the same order; a failure then shows the whole row at
    // once.
    EXPECT_EQ((std::array{m.hp, m.attack, m.defense, m.exp, m.money, m.escapeChance}),
              (std::array{r.hp, r.attack, r.defense, r.exp, r.money, r.escape}))
        << r.id;
  }
  EXPECT_EQ(t.monsters[72].name, "KRUVEL");
  EXPECT_EQ(t.monsters[73].name, "VOSKRALL");
  std::set<std::string_view> names;
  for (int id = 1; id <= 74; ++id) {
    const std::string_view name = t.monsters[id].name;
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 8u) << name;
    // npos means that no character falls outside the allowed set of capitals, space, dot and
    // hyphen.
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ .-"), std::string_view::npos)
        << name;
    names.insert(name);
  }
  // A set drops duplicates, so a full count proves that no two monsters share a name.
  EXPECT_EQ(names.size(), 74u);
  // The sums of every column guard every row against a slipped digit.
  std::array<float, 6> sums{};
  for (int id = 1; id <= 74; ++id) {
    const MonsterRow& m = t.monsters[id];
    const std::array values{m.hp, m.attack, m.defense, m.exp, m.money, m.escapeChance};
    // Whole numbers of this size add up in a float without rounding, so the totals can be compared
    // exactly. The order of values must match the order of the expected sums.
    for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += values[i];
  }
  EXPECT_EQ(sums, (std::array<float, 6>{7057, 6863, 4884, 1594, 5451, 4480}));
}

TEST(Tables, ItemsEffectsAndShopLists) {
  const float power[] = {3,  4,  12, 10, 10, 10, 21, 31, 30, 46, 60, 80, 5,  5, 15,
                         20, 30, 40, 30, 60, 80, 3,  8,  15, 23, 40, 30, 40, 50};
  const float price[] = {34,    30,   75,  1200, 700,  64,   320,  1120, 1620, 2980,
                         6800,  8192, 28,  78,   290,  84,   630,  840,  1000, 15000,
                         19200, 30,   310, 520,  1400, 3300, 4800, 6000, 10000};
  std::set<std::string_view> names;
  for (int id = 1; id <= 29; ++id) {
    EXPECT_EQ(t.items[id].power, power[id - 1]) << id;
    EXPECT_EQ(t.items[id].price, price[id - 1]) << id;
    EXPECT_LE(t.items[id].name.size(), 8u);
    names.insert(t.items[id].name);
  }
  EXPECT_EQ(names.size(), 29u);
  // Id 0 is an empty row, which lets the other ids index the table directly.
  EXPECT_EQ(t.items[0].name, "");
  EXPECT_EQ(t.items[0].power, 0);

  const char* glyph[] = {"─", "─", "─", "─", "≤", "«", "─", "─", "≤", "═", "▄", "█"};
  const int color[] = {14, 14, 11, 13, 15, 14, 10, 12, 9, 9, 1, 1};
  const float frequency[] = {900, 900, 800, 750, 700, 720, 700, 600, 550, 1200, 300, 200};
  for (int id = 1; id <= 12; ++id) {
    EXPECT_EQ(t.weaponEffects[id].glyph, glyph[id - 1]) << id;
    EXPECT_EQ(t.weaponEffects[id].color, color[id - 1]) << id;
    EXPECT_EQ(t.weaponEffects[id].frequency, frequency[id - 1]) << id;
  }
  // Copying into vectors makes the comparison cover length, order and content together.
  EXPECT_EQ(std::vector<int>(t.weaponsOnSale.begin(), t.weaponsOnSale.end()),
            (std::vector<int>{1, 2, 3, 4, 7, 8, 10, 11}));
  EXPECT_EQ(std::vector<int>(t.armorsOnSale.begin(), t.armorsOnSale.end()),
            (std::vector<int>{13, 15, 19, 20}));
  EXPECT_EQ(std::vector<int>(t.shieldsOnSale.begin(), t.shieldsOnSale.end()),
            (std::vector<int>{22, 24, 25, 27, 29}));
}

TEST(Tables, EncounterLimitFollowsTheSinglePrecisionMultiplier) {
  // Built from its bits because the last one matters: this is 74/30 rounded up to a float. One
  // step lower, level 30 would give about 73.99999 and a limit of 73 instead of 74.
  const float multiplier = bitCast<float>(0x401DDDDEu);
  // The division is done in double on purpose. In single precision it would round to the
  // multiplier itself, and the check would fail.
  EXPECT_GT(multiplier, 74.0 / 30);
  const int maxId[] = {2,  4,  7,  9,  12, 14, 17, 19, 22, 24, 27, 29, 32, 34, 37,
                       39, 41, 44, 46, 49, 51, 54, 56, 59, 61, 64, 66, 69, 71, 74};
  for (int level = 1; level <= 30; ++level) {
    // The product is cut down, not rounded: level 2 gives about 4.93 and so 4, level 3 gives 7.4
    // and so 7.
    EXPECT_EQ(floorOf(static_cast<float>(level) * multiplier), maxId[level - 1]) << level;
  }
}

}  // namespace
}  // namespace zarkoven
