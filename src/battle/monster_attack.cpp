// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>

#include "battle/battle_steps.h"
#include "battle/damage.h"
#include "console/boxes.h"
#include "console/narration.h"

namespace zarkoven {
namespace {

// One half of a flash of the HeroBox: its tone, or the quiet wait in its place.
void flashHalf(Game& game, int color, float frequency, float quietSeconds) {
  Console& console = game.console;
  console.setColor(color);
  // The box still shows the hit points from before the blow, as the damage is rolled only after
  // the last flash.
  drawHeroBox(console, game.hero.hp);
  game.toneOrDelay(frequency, 0.9f, quietSeconds);
  console.emptyCount(1750);
}

BattleStep heroParries(Game& game) {
  tellParry(game, "│ VYRA DEFENDE O     │",
            MessageRow::composed("ATAQUE DE " + std::string(game.monsterRow().name)));
  // The mirror of monsterParries: when the monster strikes first, the hero's attack is still due;
  // otherwise this blow closed the turn.
  if (!heroStrikesFirst(game.battle)) return BattleStep::HeroAttack;
  return nextCommand(game);
}

}  // namespace

BattleStep monsterAttack(Game& game) {
  Console& console = game.console;
  MessageBox::clear(console);
  for (int k = 1; k <= 7; ++k) {
    flashHalf(game, 12, 200, 0.1f);
    // The very last half uses 15 instead of 14, so the box is left in its resting colour.
    flashHalf(game, k == 7 ? 15 : 14, 75, 0.15f);
  }
  console.setColor(15);
  HeroState& hero = game.hero;
  const float damage =
      rollDamage(game.platform.random, game.monsterRow().attack, defenseValue(game), hero.level);
  // The roll comes after the flashes, so a parried blow flashes the HeroBox too, whereas
  // heroAttack flashes only on a hit.
  if (damage == 0) return heroParries(game);

  hero.hp = hero.hp - damage;
  // Stops at 0, which both the box and the defeat test below rely on: 4 hit points less 9 give 0.
  if (hero.hp < 0) hero.hp = 0;
  drawHeroBox(console, hero.hp);
  console.narrate(narration::blow("VYRA", damage, hero.hp), Narrator::Urgency::Queue);
  // Defeat goes before the turn order, so the hero gets no blow once her hit points are gone.
  if (hero.hp == 0) {
    console.sleepOrKey(1);
    return BattleStep::Defeat;
  }
  if (!heroStrikesFirst(game.battle)) {
    console.sleepOrKey(1);
    return BattleStep::HeroAttack;
  }
  return nextCommand(game);
}

}  // namespace zarkoven
