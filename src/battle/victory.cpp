// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>

#include "battle/battle_steps.h"
#include "console/boxes.h"
#include "console/numbers.h"

namespace zarkoven {

BattleStep victory(Game& game) {
  Console& console = game.console;
  HeroState& hero = game.hero;
  const MonsterRow& monster = game.monsterRow();

  console.clearScreen();
  game.tune("T200O2L55BBBBAAAFEDDCC");
  MessageBox::showAndWait(console, MessageRow::composed(std::string(monster.name)),
                          "│ MORREU             │");
  // The words take 12 of the 19 columns a composed row allows, which leaves 7 for the number; the
  // money message further down leaves 6.
  MessageBox::showAndWait(console, MessageRow::composed("VOCE GANHOU " + numberText(monster.exp)),
                          "│ PTS DE EXPERIENCIA │");
  hero.exp = hero.exp + monster.exp;
  // One level at most per victory, however many thresholds were passed.
  if (hero.exp >= game.levelRow().expNext && hero.level != kTopLevel) {
    // Shown without a wait, so that the tune plays while the message stands; the key is awaited
    // only after the level has been raised.
    MessageBox::show(console, "│ VYRA AVANÇOU       │", "│ UM NIVEL           │");
    game.tune("T160O3L15CECECEDFABABAB");
    // The experience is kept, not reset. A further threshold that it has already passed is
    // therefore honoured at the next victory, by the same test against the new level's row.
    hero.level = hero.level + 1;
    // This wait empties the keyboard first, so a key typed during the tune does not dismiss the
    // message.
    console.waitForKey();
  }
  MessageBox::show(console, MessageRow::composed("VOCE RECEBEU " + numberText(monster.money)),
                   "│ TALVEKS            │");
  hero.money = hero.money + monster.money;
  console.waitForKey();
  game.session.menuCursor = mainMenu::kLutar;

  // The endings go by name, not by id.
  if (monster.name == "KRUVEL") {
    MessageBox::showAndWait(console, "│ KRUVEL ESTA MORTO. │", "│                    │");
    MessageBox::showAndWait(console, "│ VYRA REALIZOU SEU  │", "│ DESEJO.            │");
    MessageBox::showAndWait(console, "│ VESK ESTA          │", "│ SATISFEITO NO CEU. │");
    // From now on chooseMonster turns down kFinalBossId and no longer turns down kHiddenBossId for
    // this flag; the level rules still apply to both.
    hero.bossDefeated = 1;
  }
  if (monster.name == "VOSKRALL") {
    MessageBox::showAndWait(console, "│ PARABENS!          │", "│                    │");
    MessageBox::showAndWait(console, "│ VYRA SALVOU O      │", "│ SISTEMA SOLAR VORNA│");
    MessageBox::showAndWait(console, "│ COMPLETAMENTE      │", "│ SOZINHA.           │");
    // This clears the screen, so it has to come before the farewell line is printed.
    restoreConsole(console);
    console.position(1, 1);
    constexpr std::string_view kLastLine = "That's all folks!";
    console.print(kLastLine);
    console.narrate(kLastLine, Narrator::Urgency::Queue);
    return BattleStep::EndOfProgram;
  }
  return BattleStep::BackToMainMenu;
}

}  // namespace zarkoven
