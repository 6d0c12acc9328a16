// SPDX-License-Identifier: GPL-2.0-or-later
#include "battle/battle_steps.h"
#include "console/boxes.h"
#include "console/menu.h"
#include "console/narration.h"
#include "game/rolls.h"

namespace zarkoven {
namespace {

// Draws the battle's command screen, lets the player choose, and turns the choice into the next
// BattleStep. The chosen entry lives in the session's menu cursor, which drawing, narration and
// the final decision all read. FUGA travels through a flag in the battle state that startTurn
// consumes, while ATAQUE goes on to the roll for who strikes first.
constexpr const char* kCommandBox[] = {"┌──────────┐", "│  ATAQUE  │", "│          │",
                                       "│  ITEM    │", "│          │", "│  FUGA    │",
                                       "└──────────┘"};

void drawBattleScreen(Game& game) {
  Console& console = game.console;
  console.setColor(15, 0);
  console.clearScreen();
  console.flushKeyboard();
  drawHeroBox(console, game.hero.hp);
  // The flag is cleared once the tune is played, so redrawing the screen in the same meeting stays
  // silent.
  if (game.battle.battleTunePending) {
    game.tune("T255O1L15ABCABCABEDCB");
    game.battle.battleTunePending = false;
  }
  drawMonsterBox(game);
  console.position(1, 1);
  for (const char* line : kCommandBox) console.printLine(line);
  // Entries sit on every second row: cursor 2 marks row 4, ITEM, which is kCommandBox[3], the line
  // narrated for it.
  drawMenuCursor(console, 2 * game.session.menuCursor, 2);
}

// Erases the command box and decides who acts first in the turn.
BattleStep startTurn(Game& game) {
  eraseArea(game.console, 1, 7, 1, 12);
  BattleState& battle = game.battle;
  // Cleared here so that one request gives one escape attempt; this path returns before the
  // initiative roll.
  if (battle.fleeRequested) {
    battle.fleeRequested = false;
    return BattleStep::Escape;
  }
  battle.initiative = rollUpTo(game.platform.random, 100);
  return heroStrikesFirst(battle) ? BattleStep::HeroAttack : BattleStep::MonsterAttack;
}

}  // namespace

void drawMonsterBox(Game& game) {
  Console& console = game.console;
  console.position(1, 58);
  console.print("┌──────────┐┌─────────┐");
  console.position(2, 58);
  console.print("│ ");
  console.print(game.monsterRow().name);
  // The name starts at column 60 and varies in length; the tab puts the border at column 69, under
  // the box's corner.
  console.tab(69);
  console.print("││ HP ");
  console.printNumber(game.battle.monsterHp, 4);
  console.print(" │");
  console.position(3, 58);
  console.print("└──────────┘└─────────┘");
}

BattleStep showBattleScreen(Game& game) {
  int& cursor = game.session.menuCursor;
  Console& console = game.console;
  // The battle screen's first drawing plays the tune: the monster is met.
  const bool meeting = game.battle.battleTunePending;
  runMenu(
      console, cursor, battleCommands::kCount, OnEscape::Ignore, OnOtherKey::Ignore,
      [&] { drawBattleScreen(game); },
      [&] { return narration::unframed(kCommandBox[2 * cursor - 1]); },
      [&](const std::string& entry) {
        // Drawing has already cleared the pending flag by now, hence the copy taken beforehand.
        // The entry is queued so that it does not cut off the hit points.
        if (meeting) {
          console.narrate(narration::hitPoints(game.monsterRow().name, game.battle.monsterHp),
                          Narrator::Urgency::Interrupt);
          tellHeroBox(console, game.hero.hp);
        }
        console.narrate(entry, meeting ? Narrator::Urgency::Queue : Narrator::Urgency::Interrupt);
      });
  // ITEM leaves without startTurn, so no initiative is rolled and the command box is not erased
  // here.
  if (cursor == battleCommands::kItem) return BattleStep::ItemMenu;
  if (cursor == battleCommands::kFuga) game.battle.fleeRequested = true;
  return startTurn(game);
}

void tellParry(Game& game, const MessageRow& row21, const MessageRow& row22) {
  MessageBox::show(game.console, row21, row22);
  game.tone(1000, 6);
  game.console.sleepOrKey(2);
  MessageBox::clear(game.console);
}

BattleStep nextCommand(Game& game) {
  game.session.menuCursor = battleCommands::kAtaque;
  return BattleStep::CommandMenu;
}

}  // namespace zarkoven
