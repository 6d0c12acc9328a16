// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>

#include "battle/battle_steps.h"
#include "battle/damage.h"
#include "console/boxes.h"
#include "console/narration.h"

namespace zarkoven {
namespace {

// The weapon's beam grows from the right edge to the left of row 11, then is
// wiped the same way.
void drawBeam(Game& game) {
  Console& console = game.console;
  const WeaponEffectRow& effect = game.weaponEffect();
  for (int column = 80; column >= 1; --column) {
    console.position(11, column);
    console.setColor(effect.color);
    console.print(effect.glyph);
    game.tone(effect.frequency, 0.15f);
  }
  // With noSound set, the finished beam stands for a second, or until a key is pressed, before the
  // wipe begins.
  if (game.options.noSound) console.sleepOrKey(1);
  for (int column = 80; column >= 1; --column) {
    console.position(11, column);
    console.setColor(15);
    console.print(" ");
    // Each wait shows the screen first, so the wipe is seen column by column; 150 steps of 2
    // microseconds make 0.3 ms per column.
    console.emptyCount(150);
  }
}

BattleStep monsterParries(Game& game) {
  tellParry(game, MessageRow::composed(std::string(game.monsterRow().name) + " DEFENDE O"),
            "│ ATAQUE DE VYRA     │");
  // A parry uses up the hero's half of the turn. If she strikes first, the monster's blow is still
  // due; otherwise the monster has already struck and the turn is over.
  if (heroStrikesFirst(game.battle)) return BattleStep::MonsterAttack;
  return nextCommand(game);
}

void flashMonsterBox(Game& game) {
  const int weaponColor = game.weaponEffect().color;
  for (int k = 1; k <= 7; ++k) {
    // Odd frames take the weapon's colour and even ones 12; the seventh takes 15, so the box ends
    // in its resting colour.
    game.console.setColor(k == 7 ? 15 : k % 2 == 1 ? weaponColor : 12);
    drawMonsterBox(game);
    game.toneOrDelay(50, 0.5f, 0.15f);
  }
}

}  // namespace

BattleStep heroAttack(Game& game) {
  drawBeam(game);
  BattleState& battle = game.battle;
  const float damage = rollDamage(game.platform.random, attackValue(game),
                                  game.monsterRow().defense, game.hero.level);
  if (damage == 0) return monsterParries(game);

  flashMonsterBox(game);
  battle.monsterHp = battle.monsterHp - damage;
  // A blow of 8 against 5 hit points leaves 0, not -3; the victory test below compares with
  // exactly 0.
  if (battle.monsterHp < 0) battle.monsterHp = 0;
  game.console.setColor(15);
  drawMonsterBox(game);
  game.console.narrate(narration::blow(game.monsterRow().name, damage, battle.monsterHp),
                       Narrator::Urgency::Queue);
  // Tested before the turn order, so that a beaten monster does not strike back.
  if (battle.monsterHp == 0) {
    game.console.sleepOrKey(1);
    return BattleStep::Victory;
  }
  if (heroStrikesFirst(battle)) {
    game.console.sleepOrKey(1);
    return BattleStep::MonsterAttack;
  }
  return nextCommand(game);
}

}  // namespace zarkoven
