// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "support/rig.h"

namespace zarkoven::testing {
namespace {

// Opens STATUS from the main menu and stops where the screen waits for a key.
class StatusScreen : public ::testing::Test {
 protected:
  // The body runs after rig and hero, declared further down, are set up. Each test gets its own
  // fixture and so its own new game.
  StatusScreen() { rig.newGame(); }

  // `then` runs after STATUS is chosen, to script what follows.
  template <typename Then = void (*)()>
  std::string open(Then then = [] {}) {
    // Puts the cursor on STATUS whatever ran before, so that Enter opens it. Keys queued by `then`
    // come after that Enter and reach the status screen.
    rig.game.session.menuCursor = 1;
    rig.keys.type(keys::enter);
    then();
    // False is the expected end: the script runs out at the status screen, or back at the main
    // menu if `then` queued a key that closes it.
    EXPECT_FALSE(rig.runFrom(Step::MainMenu));
    return rig.screen();
  }

  Rig rig;
  // Refers into rig, so it has to be declared after it. Tests change the hero through it before
  // calling open().
  HeroState& hero = rig.game.hero;
};

TEST_F(StatusScreen, NewGameIsDrawnOverTheMainMenu) {
  // The half second is dropped on the screen: 7.5 s shows as 00:00:07.
  rig.clock.advance(7.5);
  EXPECT_EQ(open(), R"(┌──────────┐            ┌─────────────┐┌─────────────────────────────────┐
│► STATUS  │            │ NIVEL     1 ││ TEMPO TOTAL DE JOGO    00:00:07 │
│          │┌──────────┐│ EXP       0 │└─────────────────────────────────┘
│  LUTAR   ││ ADAGA    ││             │
│          ││ TUNICA   ││ ATAQUE   12 │
│  SHOP    ││          ││ DEFESA   13 │
│          │└──────────┘│             │
│  ITEM    │            │ MAX HP   16 │
│          │            │             │┌─────────────────────────────────┐
│  SALVAR  │            │ TVK      50 ││ EXP P/ PROX NIVEL            20 │
│          │            └─────────────┘└─────────────────────────────────┘
│  ABRIR   │
│          │
│  SAIR    │
└──────────┘



┌──────────┐
│   VYRA   │
│          │
│ HP    16 │
└──────────┘
)");
}

TEST_F(StatusScreen, TopLevelWithShieldAndAHundredHours) {
  hero.level = 30;
  hero.exp = 70000;
  hero.money = 1234567;
  hero.weaponId = 11;
  hero.armorId = 20;
  hero.shieldId = 29;
  hero.hp = 200;
  // Sets the start 360000 s before the present clock reading, which gives 100:00:00 on the screen.
  rig.game.sessionClock.resume(rig.game.clockNow(), 100 * 3600);
  EXPECT_EQ(open(), R"(┌──────────┐            ┌─────────────┐┌─────────────────────────────────┐
│► STATUS  │            │ NIVEL    30 ││ TEMPO TOTAL DE JOGO    100:00:00 │
│          │┌──────────┐│ EXP   70000 │└─────────────────────────────────┘
│  LUTAR   ││ MARTELO  ││             │
│          ││ PRATA    ││ ATAQUE  116 │
│  SHOP    ││ EGIDE    ││ DEFESA  230 │
│          │└──────────┘│             │
│  ITEM    │            │ MAX HP  218 │
│          │            │             │┌─────────────────────────────────┐
│  SALVAR  │            │ TVK 1234567 ││ VYRA JA E SUFICIENTEMENTE FORTE │
│          │            └─────────────┘└─────────────────────────────────┘
│  ABRIR   │
│          │
│  SAIR    │
└──────────┘



┌──────────┐
│   VYRA   │
│          │
│ HP   200 │
└──────────┘
)");
  // The frame spans columns 40 to 74. A three-digit hour makes the time nine characters instead of
  // eight, which pushes this row's │ to column 75, while the corner ┘ below stays at 74.
  EXPECT_EQ(rig.cell(2, 75).code, 179);
  EXPECT_EQ(rig.cell(3, 74).code, 217);
}

TEST_F(StatusScreen, ExperiencePastTheThresholdShowsItsSign) {
  hero.level = 2;
  hero.exp = 100;
  open();
  // Level 2 ends at 50 points here, so 100 points leave 50 - 100 = -50.
  EXPECT_EQ(rig.row(10).substr(rig.row(10).find("│ EXP P/")),
            "│ EXP P/ PROX NIVEL           -50 │");
  // The sign still fits the field, so the border keeps its column.
  EXPECT_EQ(rig.cell(10, 74).code, 179);
}

// Numbers wider than their fields are written in full behind "%"; the frames
// drawn later cover what runs past the values frame.
TEST_F(StatusScreen, NumbersWiderThanTheirFieldsOverflow) {
  hero.exp = 12345678;
  hero.money = 98765432;
  open();
  // The field is seven columns wide and %12345678 takes nine, so the last digit lands on the
  // frame's right border at column 39. The time frame, starting at column 40, covers the rest.
  EXPECT_EQ(rig.row(3),
            "│          │┌──────────┐│ EXP %12345678└─────────────────────────────────┘");
  // 20 - 12345678 is -12345658. With its % it runs five columns past its field and moves the right
  // border from 74 to 79; nothing is drawn later to cover that.
  EXPECT_EQ(rig.row(10),
            "│  SALVAR  │            │ TVK %98765432│ EXP P/ PROX NIVEL         %-12345658 │");
}

TEST_F(StatusScreen, AKeyPressedBeforeItIsDrawnDoesNotCloseIt) {
  // Time 0 has already passed, so the key is in the buffer before the screen is drawn.
  open([&] { rig.keys.pressAt(0, "x"); });
  // Nothing remaining means the key was taken out of the script; the next check shows that it did
  // not close the screen.
  EXPECT_EQ(rig.keys.remaining(), 0u);
  EXPECT_NE(rig.row(2).find("TEMPO TOTAL DE JOGO"), std::string::npos);
}

TEST_F(StatusScreen, AnyKeyReturnsToTheMainMenuOnStatusWithNothingChanged) {
  const HeroState before = hero;
  // A key without a time is not in the buffer yet, so flush() leaves it for the blocking read.
  open([&] { rig.keys.type("q"); });
  // The whole row is compared, so a status frame left beside the menu would fail here.
  EXPECT_EQ(rig.row(1), "┌──────────┐");
  EXPECT_EQ(rig.row(2), "│► STATUS  │");
  EXPECT_EQ(rig.game.session.menuCursor, 1);
  EXPECT_EQ(hero, before);
}

}  // namespace
}  // namespace zarkoven::testing
