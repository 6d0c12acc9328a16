// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/rig.h"
#include "support/screens.h"

namespace zarkoven::testing {
namespace {

const std::string& kEnter = keys::enter;
const std::string& kUp = keys::up;
const std::string& kDown = keys::down;
const std::string& kEscape = keys::escape;
const std::string kThanksTune = "T200O4L15EFGD";

// A new game at the main menu. A copy of what is shown is kept each time the
// game asks for a key; marked cells then get a "#" in the console's grid, so
// the next copy tells whether that key cleared or redrew them.
class Shop : public ::testing::Test {
 protected:
  Shop() {
    rig.newGame();
    rig.keys.onRead = [this](int) {
      seen.push_back(rig.display.shown);
      for (auto [row, column] : marks) game.console.screen().at(row, column).code = '#';
    };
  }

  // Chooses SHOP on the main menu, types the keys and runs until the game
  // waits for a key it was not given.
  void shop(const std::vector<std::string>& keys) {
    game.session.menuCursor = 3;
    rig.keys.type(kEnter);
    rig.keys.type(keys);
    EXPECT_FALSE(rig.runFrom(Step::MainMenu)) << "the program ended";
    EXPECT_EQ(rig.keys.remaining(), 0u);
  }

  // The screen at the wait after the first `keys` keys given to shop(); 0 is
  // the shop menu as it opens.
  const TextScreen& after(std::size_t keys) const { return seen.at(keys + 1); }
  std::string screen() const { return rig.screen(); }
  std::string row(int r) const { return rig.row(r); }
  std::string messageRows(const TextScreen& s) const {
    return s.rowText(21).substr(28) + "\n" + s.rowText(22).substr(28);
  }
  std::string messageRows() const { return messageRows(rig.display.shown); }
  std::string moneyRow(const TextScreen& s) const {
    return s.rowText(2).substr(s.rowText(2).rfind("│ TVK"));
  }
  // The rows of the cursor glyph in the column of the counters' lists.
  std::vector<int> listCursorRows() const {
    std::vector<int> rows;
    for (int r = 1; r <= TextScreen::kRows; ++r) {
      if (rig.cell(r, 40).code == 16) rows.push_back(r);
    }
    return rows;
  }
  std::vector<std::string> tunesHeard() const {
    std::vector<std::string> tunes;
    for (const auto& sound : rig.speaker.sounds) tunes.push_back(sound.source);
    return tunes;
  }

  Rig rig;
  Game& game = rig.game;
  HeroState& hero = game.hero;
  std::vector<std::pair<int, int>> marks;
  std::vector<TextScreen> seen;
};

TEST_F(Shop, OpensWithTheCursorOnArmas) {
  shop({});
  EXPECT_EQ(screen(), R"(







┌─────────────┐
│► ARMAS      │
│  ARMADURAS  │
│  ESCUDOS    │
│  ALIMENTOS  │
└─────────────┘





                            ┌────────────────────┐
                            │ BEM VINDO AO SHOP. │
                            │ O QUE DESEJA ?     │
                            └────────────────────┘
)");
  EXPECT_EQ(game.session.menuCursor, 1);
}

TEST_F(Shop, MenuCursorWrapsAroundItsFourCounters) {
  shop({kUp, kDown});
  EXPECT_EQ(after(1).rowText(13), "│► ALIMENTOS  │");
  EXPECT_EQ(after(1).rowText(10), "│  ARMAS      │");
  EXPECT_EQ(row(10), "│► ARMAS      │");
  EXPECT_EQ(row(13), "│  ALIMENTOS  │");
}

// A mark outside every box and one on the counter box show what a key did.
TEST_F(Shop, MenuMovesClearTheScreenAndOtherKeysChangeNothing) {
  marks = {{16, 70}, {10, 5}};
  shop({"x", keys::right, kDown});
  EXPECT_EQ(after(2).at(16, 70).code, '#');
  EXPECT_EQ(after(2).at(10, 5).code, '#');
  EXPECT_EQ(after(3).at(16, 70).code, ' ');
  EXPECT_EQ(after(3).rowText(11), "│► ARMADURAS  │");
  EXPECT_EQ(game.session.menuCursor, 2);
}

TEST_F(Shop, EscapeReturnsToTheMainMenuOnStatus) {
  const HeroState before = hero;
  shop({kDown, kDown, kEscape});
  EXPECT_EQ(game.session.menuCursor, 1);
  EXPECT_EQ(row(2), "│► STATUS  │");
  EXPECT_EQ(row(6), "│  SHOP    │");
  EXPECT_EQ(hero, before);
}

TEST_F(Shop, LeavingACounterRedrawsTheMenuOnThatCounter) {
  shop({kDown, kDown, kEnter, kEscape});
  EXPECT_EQ(row(12), "│► ESCUDOS    │");
  EXPECT_EQ(game.session.menuCursor, 3);
  EXPECT_EQ(row(1), "");  // cleared: the counter's boxes are gone
  EXPECT_EQ(messageRows(), "│ BEM VINDO AO SHOP. │\n│ O QUE DESEJA ?     │");
}

// Each counter draws its list, the money box and its question over the shop
// menu, which keeps its cursor on that counter; the shields are reached back
// from the armour's counter.
TEST_F(Shop, EachCounterIsDrawnOverTheShopMenu) {
  const struct Case {
    int counter;
    std::vector<std::string> keys;
    std::string question;
    std::vector<std::string> list;
  } cases[] = {
      {1,
       {kEnter},
       "│ QUAL ARMA VOCE     │",
       {"│  FACA                34 │", "│  ADAGA               30 │", "│  ESPADA              75 │",
        "│  MACHADO           1200 │", "│  LANCA              320 │", "│  SABRE             1120 │",
        "│  KATANA            2980 │", "│  MARTELO           6800 │"}},
      {2,
       {kDown, kEnter},
       "│ QUAL ARMADURA VOCE │",
       {"│  TUNICA              28 │", "│  COTA               290 │", "│  BRONZE            1000 │",
        "│  PRATA            15000 │"}},
      {3,
       {kDown, kEnter, kEscape, kDown, kEnter},
       "│ QUAL ESCUDO VOCE   │",
       {"│  BROQUEL             30 │", "│  PAVES              520 │", "│  FERRO             1400 │",
        "│  ESPELHO           4800 │", "│  EGIDE            10000 │"}},
      {4,
       {kUp, kEnter},
       "│ QUAL ALIMENTO VOCE │",
       {"│  KALVINAR            10 │", "│  SORBEL              50 │",
        "│  GLAVINE            100 │"}},
  };
  for (const Case& c : cases) {
    shop(c.keys);
    Picture expected;
    expected.rows(9, 1,
                  {"┌─────────────┐", "│  ARMAS      │", "│  ARMADURAS  │", "│  ESCUDOS    │",
                   "│  ALIMENTOS  │", "└─────────────┘"});
    expected.put(9 + c.counter, 2, "►");
    expected.put(1, 39, "┌─────────────────────────┐");
    int row = 2;
    for (const std::string& entry : c.list) expected.put(row++, 39, entry);
    expected.put(row, 39, "└─────────────────────────┘").put(2, 40, "►");
    expected.rows(1, 66, {"┌─────────────┐", "│ TVK      50 │", "└─────────────┘"});
    expected.message(c.question, "│ DESEJA ADQUIRIR ?  │");
    EXPECT_EQ(screen(), expected.text()) << c.counter;
  }
}

// Up on the first row goes to the last, Down from there back to the first,
// on every counter with its own number of rows.
TEST_F(Shop, EveryCounterListWrapsAround) {
  struct Case {
    int counter;
    int entries;
  } cases[] = {{1, 8}, {2, 4}, {3, 5}, {4, 3}};
  std::vector<std::string> keys;
  std::vector<std::pair<std::size_t, Case>> checks;
  int shopCursor = 1;  // back from a counter, the menu stands on that counter
  for (const Case& c : cases) {
    for (; shopCursor < c.counter; ++shopCursor) keys.push_back(kDown);
    keys.insert(keys.end(), {kEnter, kUp});
    checks.push_back({keys.size(), c});
    keys.insert(keys.end(), {kDown, kEscape});
  }
  shop(keys);
  for (const auto& [at, c] : checks) {
    EXPECT_EQ(after(at).at(c.entries + 1, 40).code, 16) << c.counter;
    EXPECT_EQ(after(at).at(2, 40).code, ' ') << c.counter;
    EXPECT_EQ(after(at + 1).at(2, 40).code, 16) << c.counter;
    EXPECT_EQ(after(at + 1).at(c.entries + 1, 40).code, ' ') << c.counter;
  }
}

TEST_F(Shop, ACounterOpenedAgainStartsOnItsFirstRow) {
  shop({kEnter, kDown, kDown, kDown, kEscape, kEnter, kEscape, kUp, kEnter, kDown, kDown, kEscape,
        kEnter});
  EXPECT_EQ(after(4).at(5, 40).code, 16);
  EXPECT_EQ(after(6).at(2, 40).code, 16);
  EXPECT_EQ(after(6).at(5, 40).code, ' ');
  EXPECT_EQ(after(11).at(4, 40).code, 16);
  EXPECT_EQ(listCursorRows(), std::vector<int>{2});
  EXPECT_EQ(messageRows(), "│ QUAL ALIMENTO VOCE │\n│ DESEJA ADQUIRIR ?  │");
}

// A mark on the list and one on the question box are drawn over again; marks
// on the shop menu's box and outside every box stay, since the counter never
// clears the screen.
TEST_F(Shop, AnyOtherKeyRedrawsTheCounterWithoutClearing) {
  marks = {{16, 70}, {10, 5}, {2, 50}, {21, 31}};
  shop({kEnter, "x"});
  EXPECT_EQ(after(2).at(2, 50).code, ' ');
  EXPECT_EQ(after(2).at(21, 31).code, 'Q');
  EXPECT_EQ(after(2).at(16, 70).code, '#');
  EXPECT_EQ(after(2).at(10, 5).code, '#');
  EXPECT_EQ(after(2).toText(), after(1).toText());
}

TEST_F(Shop, StartingStateOnTheWeaponsCounter) {
  shop({kEnter, kDown, kEnter, "x", kUp, kEnter, "x", kDown, kEnter});
  EXPECT_EQ(messageRows(after(3)), "│ VOCE JA POSSUI     │\n│ ESSA ARMA          │");
  EXPECT_EQ(messageRows(after(4)), "│ QUAL ARMA VOCE     │\n│ DESEJA ADQUIRIR ?  │");
  EXPECT_EQ(after(4).at(3, 40).code, 16);
  // The money box shows the new amount while the thanks are on screen.
  EXPECT_EQ(messageRows(after(6)), "│ OBRIGADO!          │\n│                    │");
  EXPECT_EQ(moneyRow(after(6)), "│ TVK      16 │");
  EXPECT_EQ(messageRows(), "│ VOCE NAO TEM       │\n│ TALVEKS SUFICIENTE │");
  EXPECT_EQ(hero.weaponId, 1);
  EXPECT_EQ(hero.money, 16);
  EXPECT_EQ(tunesHeard(), std::vector<std::string>{kThanksTune});
}

// A refused purchase changes nothing; too little money is told before the
// item is found owned, and before too many of it.
TEST_F(Shop, RefusalsLeaveTheHeroAsSheWas) {
  const std::string kNoMoney = "│ VOCE NAO TEM       │\n│ TALVEKS SUFICIENTE │";
  const struct Case {
    std::string what;
    float money, kalvinars;
    std::vector<std::string> keys;
    std::string message;
  } cases[] = {
      {"the starting armour",
       50,
       5,
       {kDown, kEnter, kEnter},
       "│ VOCE JA POSSUI     │\n│ ESSA ARMADURA      │"},
      {"the starting weapon", 10, 5, {kEnter, kDown, kEnter}, kNoMoney},
      {"a hundredth KALVINAR", 9, 99, {kUp, kEnter, kEnter}, kNoMoney},
  };
  const HeroState start = hero;
  for (const Case& c : cases) {
    hero = start;
    hero.money = c.money;
    hero.kalvinarCount = c.kalvinars;
    const HeroState before = hero;
    shop(c.keys);
    EXPECT_EQ(messageRows(), c.message) << c.what;
    EXPECT_EQ(hero, before) << c.what;
  }
}

// No shield is equipped at the start, so the first shield is bought; asking
// for it again is refused as already owned. The price equals the money left.
TEST_F(Shop, AShieldIsBoughtUntilTheMoneyIsGone) {
  hero.money = 60;
  shop({kDown, kDown, kEnter, kEnter, "x", kEnter, "x", kDown, kEnter});
  EXPECT_EQ(messageRows(after(4)), "│ OBRIGADO!          │\n│                    │");
  EXPECT_EQ(messageRows(after(6)), "│ VOCE JA POSSUI     │\n│ ESSE ESCUDO        │");
  EXPECT_EQ(messageRows(), "│ VOCE NAO TEM       │\n│ TALVEKS SUFICIENTE │");
  EXPECT_EQ(hero.shieldId, 22);
  EXPECT_EQ(hero.money, 30);

  hero.money = 30;
  hero.shieldId = 0;
  seen.clear();
  shop({kDown, kDown, kEnter, kEnter});
  EXPECT_EQ(messageRows(), "│ OBRIGADO!          │\n│                    │");
  EXPECT_EQ(moneyRow(rig.display.shown), "│ TVK       0 │");
  EXPECT_EQ(hero.money, 0);
  EXPECT_EQ(hero.shieldId, 22);
}

TEST_F(Shop, ABetterItemIsGivenUpWithoutRefund) {
  hero.weaponId = 11;
  hero.money = 100;
  shop({kEnter, kEnter});
  EXPECT_EQ(hero.weaponId, 1);
  EXPECT_EQ(hero.money, 66);
}

TEST_F(Shop, StartingStateOnTheHealingCounter) {
  shop({kUp, kEnter, kUp, kEnter, "x", kUp, kEnter});
  EXPECT_EQ(messageRows(after(4)), "│ VOCE NAO TEM       │\n│ TALVEKS SUFICIENTE │");
  EXPECT_EQ(after(5).at(4, 40).code, 16);
  EXPECT_EQ(messageRows(), "│ OBRIGADO!          │\n│                    │");
  EXPECT_EQ(moneyRow(rig.display.shown), "│ TVK       0 │");
  EXPECT_EQ(hero.money, 0);
  EXPECT_EQ(hero.sorbelCount, 2);
  EXPECT_EQ(hero.glavineCount, 0);
  EXPECT_EQ(tunesHeard(), std::vector<std::string>{kThanksTune});
}

TEST_F(Shop, NinetyNineOfAKindAreTheLimit) {
  hero.kalvinarCount = 98;
  hero.sorbelCount = 99;
  hero.glavineCount = 99;
  hero.money = 1000;
  shop({kUp, kEnter, kEnter, "x", kEnter, "x", kDown, kEnter, "x", kDown, kEnter});
  EXPECT_EQ(messageRows(after(3)), "│ OBRIGADO!          │\n│                    │");
  EXPECT_EQ(messageRows(after(5)), "│ VOCE JA POSSUI     │\n│ MUITOS KALVINARS   │");
  EXPECT_EQ(after(5).at(22, 38).code, 'K');
  EXPECT_EQ(messageRows(after(8)), "│ VOCE JA POSSUI     │\n│ MUITOS SORBELS     │");
  EXPECT_EQ(messageRows(), "│ VOCE JA POSSUI     │\n│ MUITOS GLAVINES    │");
  EXPECT_EQ(hero.kalvinarCount, 99);
  EXPECT_EQ(hero.sorbelCount, 99);
  EXPECT_EQ(hero.glavineCount, 99);
  EXPECT_EQ(hero.money, 990);
}

// Only a loaded game can hold more than 99; the limit is an equality test.
TEST_F(Shop, ACountAboveTheLimitDoesNotStopPurchases) {
  hero.glavineCount = 150;
  hero.money = 100;
  shop({kUp, kEnter, kUp, kEnter});
  EXPECT_EQ(messageRows(), "│ OBRIGADO!          │\n│                    │");
  EXPECT_EQ(hero.glavineCount, 151);
  EXPECT_EQ(hero.money, 0);
}

TEST_F(Shop, NoThanksTuneWithoutSound) {
  game.options.noSound = true;
  shop({kUp, kEnter, kEnter, "x", kEscape, kDown, kEnter, kEnter});
  EXPECT_EQ(hero.kalvinarCount, 6);
  EXPECT_EQ(hero.weaponId, 1);
  EXPECT_TRUE(rig.speaker.sounds.empty());
}

// Beyond seven digits the amount is written in full behind "%"; the list box,
// drawn after the money box, stays whole.
TEST_F(Shop, MoneyWiderThanItsFieldOverflows) {
  hero.money = 12345678;
  shop({kEnter});
  EXPECT_EQ(row(2).substr(38), "│► FACA                34 ││ TVK %12345678");
  EXPECT_EQ(row(3).substr(38), "│  ADAGA               30 │└─────────────┘");
}

}  // namespace
}  // namespace zarkoven::testing
