// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/rig.h"
#include "support/screens.h"

namespace zarkoven::testing {
namespace {

const std::string kRecoveryTune = "T255O4L40CDEFGGAAABBBBBP3O2L20CEDCDFEDEGFEFAGFGBAGABBBBBB";

// The arguments are the menu row under the cursor, 4 for ITEM, and the HP shown.
const std::string kMainMenuOnItem = mainMenu(4, 5).text();

// Drawn by hand where the screens below are assembled by helpers, so the position of the box over
// the menu is stated once in full.
const std::string kItemBoxOverMainMenu = lines(R"(
┌──────────┐
│  STATUS  │
│          │┌────────────────┐
│  LUTAR   ││► KALVINAR  x5  │
│          ││  SORBEL    x1  │
│  SHOP    ││  GLAVINE   x0  │
│          │└────────────────┘
│► ITEM    │
│          │
│  SALVAR  │
│          │
│  ABRIR   │
│          │
│  SAIR    │
└──────────┘



┌──────────┐
│   VYRA   │
│          │
│ HP     5 │
└──────────┘
)");

// The arguments of itemBox are the cursor row and the three counts from top to bottom. The box
// still shows x5 and the hero 5 HP, as the effect is not drawn until the next message.
const std::string kVyraUsesKalvinar =
    mainMenu(4, 5)
        .itemBox(1, 5, 1, 0)
        .message("│ VYRA USA           │", "│ KALVINAR           │")
        .text();

// The HP already reads 15 while the box still says x5; the new count appears when the item menu is
// drawn again.
const std::string kVyraRecovers = mainMenu(4, 15)
                                      .itemBox(1, 5, 1, 0)
                                      .message("│ VYRA SE            │", "│ RECUPERA           │")
                                      .text();

// Back in the item menu, the count has dropped from 5 to 4.
const std::string kItemBoxAfterTheUse = mainMenu(4, 15).itemBox(1, 4, 1, 0).text();

const std::string kMainMenuOnItemHealed = mainMenu(4, 15).text();

// The item menu opened from the main menu's ITEM entry.
class ItemMenuTest : public ::testing::Test {
 protected:
  // The first key opens the item menu, so the keys a test adds start inside it. The callback runs
  // at each wait, including the last one that finds no key, so n keys give n + 1 screens and
  // screens[0] is the main menu.
  void SetUp() override {
    rig.newGame();
    rig.game.session.menuCursor = 4;
    rig.keys.type(keys::enter);
    rig.keys.onRead = [&](int) { screens.push_back(rig.screen()); };
  }

  Rig rig;
  // Refers into rig, so it must stay declared after it: members are initialised in declaration
  // order.
  HeroState& hero = rig.game.hero;
  std::vector<std::string> screens;
};

TEST_F(ItemMenuTest, AUseFromTheMainMenuScreenByScreen) {
  hero.hp = 5;
  rig.display.keepFrames = true;
  // The first enter uses the KALVINAR, the next two dismiss its two messages, and escape closes
  // the box. With the enter from SetUp that makes five keys and six screens.
  rig.keys.type({keys::enter, keys::enter, keys::enter, keys::escape});
  EXPECT_FALSE(rig.runFrom(Step::MainMenu));
  EXPECT_EQ(screens,
            (std::vector<std::string>{kMainMenuOnItem, kItemBoxOverMainMenu, kVyraUsesKalvinar,
                                      kVyraRecovers, kItemBoxAfterTheUse, kMainMenuOnItemHealed}));
  EXPECT_EQ(hero.hp, 15);
  EXPECT_EQ(hero.kalvinarCount, 4);
  EXPECT_EQ(rig.game.session.menuCursor, 4);
  ASSERT_EQ(rig.speaker.sounds.size(), 1u);
  EXPECT_EQ(rig.speaker.sounds[0].source, kRecoveryTune);
  // The recovery is on the screen while its tune plays.
  std::string duringTune;
  // Later matches overwrite earlier ones, so the last frame drawn up to the start of the tune
  // remains. The comparison includes equality because drawing takes no time on this clock: the
  // frame and the tune share one instant.
  for (const auto& frame : rig.display.frames) {
    if (frame.at <= rig.speaker.sounds[0].startedAt) duringTune = frame.screen.toText();
  }
  EXPECT_EQ(duringTune, kVyraRecovers);
}

TEST_F(ItemMenuTest, HealingStopsAtTheMaximumOfTheLevelAndUsesTheItemAnyway) {
  // The row picks KALVINAR, SORBEL or GLAVINE as 1, 2 or 3, and countsAfter lists them in that
  // order from a start of 5, 1 and 1. At level 2, 3 HP plus 40 stops at 20; at level 30 the
  // results stay below the maximum, so the full amounts show.
  struct Case {
    float level, hp;
    int row;
    float hpAfter;
    float countsAfter[3];
  } cases[] = {
      {1, 3, 3, 16, {5, 1, 0}},   // a GLAVINE: 16, not 83
      {1, 10, 1, 16, {4, 1, 1}},  // a KALVINAR: 16, not 20
      {1, 5, 1, 15, {4, 1, 1}},
      {1, 16, 2, 16, {5, 0, 1}},     // already full: the SORBEL is still used
      {2, 3, 2, 20, {5, 0, 1}},      // level 2: up to 20
      {30, 100, 1, 110, {4, 1, 1}},  // each item's own amount: 10, 40 and 80
      {30, 100, 2, 140, {5, 0, 1}},
      {30, 100, 3, 180, {5, 1, 0}},
  };
  for (const Case& c : cases) {
    // A fresh rig for each case keeps HP, counts and the menu cursor from carrying over.
    Rig r;
    r.newGame();
    r.game.options.noSound = true;
    r.game.hero.level = c.level;
    r.game.hero.hp = c.hp;
    r.game.hero.glavineCount = 1;
    r.game.session.menuCursor = 4;
    r.keys.type(keys::enter);
    // The box opens on row 1, so row 3 takes two presses. Row 1 of the box is screen row 4, hence
    // the offset of 3 in the cursor check below.
    for (int i = 1; i < c.row; ++i) r.keys.type(keys::down);
    r.keys.type({keys::enter, keys::enter, keys::enter});
    std::string afterUse;
    r.keys.onRead = [&](int) { afterUse = r.screen(); };
    EXPECT_FALSE(r.runFrom(Step::MainMenu));
    EXPECT_EQ(r.game.hero.hp, c.hpAfter) << c.level << " " << c.hp;
    EXPECT_EQ(r.game.hero.kalvinarCount, c.countsAfter[0]) << c.level << " " << c.hp;
    EXPECT_EQ(r.game.hero.sorbelCount, c.countsAfter[1]) << c.level << " " << c.hp;
    EXPECT_EQ(r.game.hero.glavineCount, c.countsAfter[2]) << c.level << " " << c.hp;
    // The menu stays open on the same row.
    EXPECT_EQ(r.cell(c.row + 3, 14).code, 16) << c.level << " " << c.hp;
    EXPECT_TRUE(r.speaker.sounds.empty());
  }
}

TEST_F(ItemMenuTest, AnItemWithACountOfZeroDoesNothing) {
  hero.hp = 5;
  // Up from KALVINAR wraps to GLAVINE, of which there are none.
  rig.keys.type({keys::up, keys::enter, keys::space, "x", keys::escape});
  EXPECT_FALSE(rig.runFrom(Step::MainMenu));
  // Six keys give seven waits: the main menu, the box on KALVINAR, the box on GLAVINE, the three
  // waits after enter, space and x, and the main menu again. Screens 2 to 5 must therefore be
  // equal.
  ASSERT_EQ(screens.size(), 7u);
  for (int i = 2; i <= 5; ++i) {
    EXPECT_EQ(screens[i], screens[2]) << i;
  }
  EXPECT_NE(screens[2].find("│  SHOP    ││► GLAVINE   x0  │"), std::string::npos);
  EXPECT_EQ(hero.hp, 5);
  EXPECT_EQ(hero.glavineCount, 0);
  EXPECT_TRUE(rig.speaker.sounds.empty());
  EXPECT_EQ(rig.game.session.menuCursor, 4);
}

TEST_F(ItemMenuTest, CountsOfUpToThreeDigitsKeepTheBorderAtColumnThirty) {
  hero.kalvinarCount = 10;
  hero.sorbelCount = 99;
  hero.glavineCount = 100;
  rig.game.options.noSound = true;
  std::vector<std::string> boxRows;
  // Replaces the recorder from SetUp. Reads are numbered from 1, so the first one is the main
  // menu, where there is no box to cut out.
  rig.keys.onRead = [&](int read) {
    if (read == 1) return;  // the main menu
    std::string rows;
    for (int r = 4; r <= 6; ++r) {
      // The box drawing character takes three bytes in UTF-8, so adding 3 skips the main menu's
      // right border and keeps the box's left one.
      rows += rig.row(r).substr(rig.row(r).find("││") + 3) + "\n";
      EXPECT_EQ(rig.cell(r, 30).code, 179) << r;
    }
    boxRows.push_back(rows);
  };
  // Use one of each of the three, from the bottom up.
  rig.keys.type({keys::up, keys::enter, keys::enter, keys::enter, keys::up, keys::enter,
                 keys::enter, keys::enter, keys::up, keys::enter, keys::enter, keys::enter});
  EXPECT_FALSE(rig.runFrom(Step::MainMenu));
  ASSERT_GE(boxRows.size(), 2u);
  EXPECT_EQ(boxRows[0], "│► KALVINAR  x10 │\n│  SORBEL    x99 │\n│  GLAVINE   x100│\n");
  EXPECT_EQ(boxRows.back(), "│► KALVINAR  x9  │\n│  SORBEL    x98 │\n│  GLAVINE   x99 │\n");
}

TEST_F(ItemMenuTest, EveryPollOfTheKeyboardFindsTheMessageAreaBlank) {
  hero.hp = 5;
  rig.game.options.noSound = true;
  rig.keys.onRead = [&](int) {
    // The screen is saved before the marks are made, so a star in a saved screen can only come
    // from an earlier poll.
    screens.push_back(rig.screen());
    // Marks in the message area, wiped by the blanking before the next poll.
    for (int r = 20; r <= 23; ++r) rig.game.console.screen().at(r, 40).code = '*';
  };
  rig.keys.type({keys::down, "x", keys::up, keys::escape});
  EXPECT_FALSE(rig.runFrom(Step::MainMenu));
  ASSERT_EQ(screens.size(), 6u);
  // Screens 1 to 4 are the polls of the item menu. Screen 0 precedes the first marks, and screen 5
  // is the main menu after escape, which this rule does not cover.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(screens[i].find('*'), std::string::npos) << i;
  }
}

}  // namespace
}  // namespace zarkoven::testing
