// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "support/rig.h"
#include "support/screens.h"

namespace zarkoven::testing {
namespace {

// Plays scripted keys into the main menu and checks the shown text, the cursor, the focus and
// whether the program ends. Each test begins with a new game, and its keys must be typed before
// runFrom, which plays them until the script runs dry (false) or the player leaves through SAIR
// (true). The text below is the screen with the cursor on entry 1, shared by the tests that expect
// an untouched menu.
const std::string kMenuAtStart =
    "┌──────────┐\n"
    "│► STATUS  │\n"
    "│          │\n"
    "│  LUTAR   │\n"
    "│          │\n"
    "│  SHOP    │\n"
    "│          │\n"
    "│  ITEM    │\n"
    "│          │\n"
    "│  SALVAR  │\n"
    "│          │\n"
    "│  ABRIR   │\n"
    "│          │\n"
    "│  SAIR    │\n"
    "└──────────┘\n"
    "\n\n\n"
    "┌──────────┐\n"
    "│   VYRA   │\n"
    "│          │\n"
    "│ HP    16 │\n"
    "└──────────┘\n";

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { rig.newGame(); }
  Rig rig;
};

TEST_F(MainMenuTest, ShowsTheMenuAndTheHeroBoxOfANewGame) {
  EXPECT_FALSE(rig.runFrom(Step::MainMenu));
  EXPECT_EQ(rig.screen(), kMenuAtStart);
  // Code 16 is the ► glyph of code page 437, here in colour 15 on background 0.
  EXPECT_EQ(rig.cell(2, 2), (Cell{16, 15, 0}));
  EXPECT_FALSE(rig.game.session.inBattle);
}

TEST_F(MainMenuTest, UpAndDownMoveTheCursorWithWrapAround) {
  struct Case {
    int from;
    std::string key;
    int to;
  } cases[] = {{1, keys::up, 7}, {7, keys::down, 1}, {3, keys::up, 2}, {3, keys::down, 4}};
  for (const Case& c : cases) {
    // The cases share one rig, so the cursor is placed anew for each of them.
    rig.game.session.menuCursor = c.from;
    rig.keys.type(c.key);
    EXPECT_FALSE(rig.runFrom(Step::MainMenu));
    EXPECT_EQ(rig.game.session.menuCursor, c.to);
    EXPECT_EQ(rig.screen(), mainMenu(c.to).text()) << c.from;
    // The focus stands on the cursor glyph, where a screen reader is to read.
    EXPECT_EQ(rig.display.shown.focus(), (TextScreen::Focus{2 * c.to, 2})) << c.from;
  }
}

TEST_F(MainMenuTest, OtherKeysChangeNothingAndDrawNothing) {
  // The length 2 keeps the leading zero byte of the two-byte key; built from the bare literal, the
  // string would be empty.
  rig.keys.type({keys::escape, keys::left, keys::right, std::string("\0\x3b", 2), "a"});
  // A mark made while the menu first waits would be wiped by any redraw.
  rig.keys.onRead = [&](int read) {
    if (read == 1) rig.game.console.screen().at(17, 40).code = '*';
  };
  EXPECT_FALSE(rig.runFrom(Step::MainMenu));
  // Five ignored keys, plus the read that finds the script empty.
  EXPECT_EQ(rig.keys.reads(), 6);
  TextScreen shown = rig.display.shown;
  EXPECT_EQ(shown.at(17, 40).code, '*');
  shown.at(17, 40).code = ' ';
  EXPECT_EQ(shown.toText(), kMenuAtStart);
  EXPECT_EQ(rig.game.session.menuCursor, 1);
}

TEST_F(MainMenuTest, EnterAndSpaceBothSelect) {
  for (const std::string& key : {keys::enter, keys::space}) {
    // A fresh rig for each key, since selecting entry 7 ends the run.
    Rig r;
    r.newGame();
    r.game.session.menuCursor = 7;
    r.keys.type(key);
    EXPECT_TRUE(r.runFrom(Step::MainMenu));
  }
}

TEST_F(MainMenuTest, SairLeavesAnEmptyGreyOnBlackScreen) {
  rig.game.session.menuCursor = 7;
  rig.keys.type(keys::enter);
  EXPECT_TRUE(rig.runFrom(Step::MainMenu));
  EXPECT_EQ(rig.grid().toText(), "");
  EXPECT_EQ(rig.grid().focus(), std::nullopt);
  EXPECT_EQ(rig.grid().at(1, 1), (Cell{' ', 7, 0}));
  EXPECT_EQ(rig.grid().at(25, 80), (Cell{' ', 7, 0}));
  EXPECT_EQ(rig.grid().columns(), 80);
}

}  // namespace
}  // namespace zarkoven::testing
