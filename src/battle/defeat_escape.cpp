// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>

#include "battle/battle_steps.h"
#include "console/boxes.h"
#include "game/rolls.h"

namespace zarkoven {

// Plays the losing ending and asks for a new game. The first message uses show instead of
// showAndWait, so the tune plays while it stands and the key wait comes after; keys typed during
// the tune are flushed and do not skip it.
BattleStep defeat(Game& game) {
  Console& console = game.console;
  MessageBox::show(console, "│ A ESPERANÇA DE     │", "│ VYRA               │");
  game.tune("T255O2L2CL4CL12CL2CL4D#L8DL4DL8CL4CO1L8BO2L2C");
  console.waitForKey();
  MessageBox::showAndWait(console, "│ NAO VENCEU O PODER │", "│ DE KRUVEL          │");
  MessageBox::showAndWait(console, "│ A AVENTURA         │", "│ ACABA AQUI.        │");
  return BattleStep::NewGame;
}

BattleStep tryEscape(Game& game) {
  Console& console = game.console;
  // STATUS once escaped, ATAQUE should the battle go on: both are entry 1.
  game.session.menuCursor = mainMenu::kStatus;
  // 1 to 101, so that even a chance of 100 can fail.
  const float escapeRoll = rollUpTo(game.platform.random, 101);
  // A chance of 40 succeeds on rolls up to 40 and fails on the rest up to 101.
  if (escapeRoll <= game.monsterRow().escapeChance) {
    console.clearScreen();
    for (int i = 0; i < 3; ++i) {
      // 31 rising tones from 400 to 700, swept three times, then below 44 tones from 37 to 295,
      // swept four times.
      for (int f = 400; f <= 700; f += 10) game.tone(static_cast<float>(f), 0.1f);
    }
    for (int i = 0; i < 4; ++i) {
      for (int f = 37; f <= 295; f += 6) game.tone(static_cast<float>(f), 0.1f);
    }
    return BattleStep::BackToMainMenu;
  }
  MessageBox::show(console, MessageRow::composed(std::string(game.monsterRow().name) + " FECHOU O"),
                   "│ CAMINHO            │");
  game.battle.initiative = 0;
  console.sleepOrKey(2);
  MessageBox::clear(console);
  // A failed escape gives the monster its blow at once; monsterAttack then asks heroStrikesFirst
  // whether Vyra still attacks in this turn or the command menu returns.
  return BattleStep::MonsterAttack;
}

}  // namespace zarkoven
