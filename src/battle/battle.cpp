// SPDX-License-Identifier: GPL-2.0-or-later
#include "battle/battle.h"

#include "battle/battle_steps.h"
#include "battle/encounter.h"
#include "character/item_menu.h"

namespace zarkoven {
namespace {

// Plays one step and returns the next. The last three values are outcomes, not screens: they come
// back unchanged for startBattle to turn into a Step.
BattleStep runBattleStep(Game& game, BattleStep step) {
  switch (step) {
    case BattleStep::CommandMenu:
      return showBattleScreen(game);
    case BattleStep::HeroAttack:
      return heroAttack(game);
    case BattleStep::MonsterAttack:
      return monsterAttack(game);
    case BattleStep::ItemMenu:
      return itemMenuInBattle(game);
    case BattleStep::Escape:
      return tryEscape(game);
    case BattleStep::Victory:
      return victory(game);
    case BattleStep::Defeat:
      return defeat(game);
    case BattleStep::BackToMainMenu:
    case BattleStep::NewGame:
    case BattleStep::EndOfProgram:
      break;
  }
  return step;
}

}  // namespace

// Leaving the item menu by Escaped costs no turn: the command menu comes back and the initiative
// stays as it was.
BattleStep itemMenuInBattle(Game& game) {
  if (openItemMenu(game) == ItemMenuEnd::Escaped) return BattleStep::CommandMenu;
  // The item was the hero's action: the monster's attack ends the turn.
  game.battle.initiative = 0;
  return BattleStep::MonsterAttack;
}

Step startBattle(Game& game) {
  // Used up by the first drawing of the battle screen, so later redraws in the same battle stay
  // silent.
  game.battle.battleTunePending = true;
  game.session.inBattle = true;
  game.session.menuCursor = battleCommands::kAtaque;
  // A flag left set from an earlier battle would turn the first attack into an escape attempt.
  game.battle.fleeRequested = false;
  game.battle.monsterId = chooseMonster(game);
  // The battle counts down its own copy of the hit points, so it is filled only once the monster
  // is chosen.
  game.battle.monsterHp = game.monsterRow().hp;

  BattleStep step = BattleStep::CommandMenu;
  for (;;) {
    step = runBattleStep(game, step);
    switch (step) {
      case BattleStep::BackToMainMenu:
        return Step::MainMenu;
      case BattleStep::NewGame:
        return Step::NewGame;
      case BattleStep::EndOfProgram:
        return Step::Quit;
      default:
        break;
    }
  }
}

}  // namespace zarkoven
