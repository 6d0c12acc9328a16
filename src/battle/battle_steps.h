// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "console/boxes.h"
#include "game/game.h"

namespace zarkoven {

// The hand-offs within a battle. Each step returns the next one to the loop in
// startBattle, so a battle of any length runs in constant stack; the last three
// end the battle.
enum class BattleStep {
  CommandMenu,
  HeroAttack,
  MonsterAttack,
  ItemMenu,
  Escape,
  Victory,
  Defeat,
  BackToMainMenu,
  NewGame,
  EndOfProgram,
};

// Clears the screen and the keyboard, draws the battle screen and runs the
// command menu until a command is chosen.
BattleStep showBattleScreen(Game& game);
// After a complete turn: the command menu again, its cursor back on ATAQUE.
BattleStep nextCommand(Game& game);
// A parried blow: the message with its tone, two seconds that a key cuts
// short, and the message area blanked again.
void tellParry(Game& game, const MessageRow& row21, const MessageRow& row22);
// The monster's frame at rows 1-3 from column 58, in the current colour.
void drawMonsterBox(Game& game);

BattleStep heroAttack(Game& game);
BattleStep monsterAttack(Game& game);
BattleStep itemMenuInBattle(Game& game);
BattleStep tryEscape(Game& game);
BattleStep victory(Game& game);
BattleStep defeat(Game& game);

}  // namespace zarkoven
