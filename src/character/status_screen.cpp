// SPDX-License-Identifier: GPL-2.0-or-later
#include "character/status_screen.h"

#include "console/play_clock.h"

namespace zarkoven {
namespace {

// The name starts at column 15 and tab fills up to the border at 24, so nine columns fit. A longer
// name would make tab move to the next row and put the border there.
void equipmentRow(Game& game, int row, float itemId) {
  Console& console = game.console;
  console.position(row, 13);
  console.print("│ ");
  console.print(game.item(itemId).name);
  console.tab(24);
  console.printLine("│");
}

// Label, number and closing border must add up to the frame's 15 columns: "│ NIVEL  " takes 9, the
// number 4 and " │" 2. The label therefore fixes the width to pass.
void valueRow(Console& console, int row, std::string_view label, float value, int width) {
  console.position(row, 25);
  console.print(label);
  console.printNumber(value, width);
  console.printLine(" │");
}

void frameRow(Console& console, int row, int column, std::string_view text) {
  console.position(row, column);
  console.printLine(text);
}

}  // namespace

// Draws its panels over the present screen without clearing it and changes nothing in the hero.
// The prints only fill the text screen; the closing waitForKey shows it all at once.
Step runStatusScreen(Game& game) {
  Console& console = game.console;
  const HeroState& hero = game.hero;
  const LevelRow& level = game.levelRow();

  frameRow(console, 3, 13, "┌──────────┐");
  equipmentRow(game, 4, hero.weaponId);
  equipmentRow(game, 5, hero.armorId);
  equipmentRow(game, 6, hero.shieldId);
  frameRow(console, 7, 13, "└──────────┘");

  frameRow(console, 1, 25, "┌─────────────┐");
  valueRow(console, 2, "│ NIVEL  ", hero.level, 4);
  valueRow(console, 3, "│ EXP ", hero.exp, 7);
  frameRow(console, 4, 25, "│             │");
  // These are the same functions that heroAttack and monsterAttack pass to rollDamage, so the
  // player sees the values the blows are rolled from.
  valueRow(console, 5, "│ ATAQUE ", attackValue(game), 4);
  valueRow(console, 6, "│ DEFESA ", defenseValue(game), 4);
  frameRow(console, 7, 25, "│             │");
  valueRow(console, 8, "│ MAX HP ", level.maxHp, 4);
  frameRow(console, 9, 25, "│             │");
  valueRow(console, 10, "│ TVK ", hero.money, 7);
  frameRow(console, 11, 25, "└─────────────┘");

  frameRow(console, 9, 40, "┌─────────────────────────────────┐");
  console.position(10, 40);
  // At the top level no further threshold applies, so a fixed text of the same 35 columns takes
  // the place of the countdown.
  if (hero.level == kTopLevel) {
    console.printLine("│ VYRA JA E SUFICIENTEMENTE FORTE │");
  } else {
    console.print("│ EXP P/ PROX NIVEL         ");
    // The difference can be zero or negative, because a victory grants one level at most: 250
    // points against a threshold of 200 give -50 until the next victory raises the level.
    console.printNumber(level.expNext - hero.exp, 5);
    console.printLine(" │");
  }
  frameRow(console, 11, 40, "└─────────────────────────────────┘");

  frameRow(console, 1, 40, "┌─────────────────────────────────┐");
  console.position(2, 40);
  // The label takes 25 of the panel's 35 columns and the closing border 2, which leaves 8 for the
  // formatted time.
  console.print("│ TEMPO TOTAL DE JOGO    ");
  // The clock is read only once the label stands, so the time shown is the
  // moment the row is completed.
  console.print(formatPlayTime(game.playTime()));
  console.printLine(" │");
  frameRow(console, 3, 40, "└─────────────────────────────────┘");

  console.waitForKey();
  return Step::MainMenu;
}

}  // namespace zarkoven
