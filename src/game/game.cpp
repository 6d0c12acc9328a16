// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/game.h"

#include <cassert>

#include "console/numbers.h"

namespace zarkoven {
namespace {

// Loading refuses records whose numbers could not come from play, so every
// index here lies inside its table.
template <typename Table>
const auto& row(const Table& table, float index) {
  // Rounds to the nearest whole number instead of cutting off the fraction, so 2.9 would select
  // row 3.
  const int i = toIndex(index);
  assert(i >= 0 && i < static_cast<int>(table.size()));
  return table[i];
}

}  // namespace

// The tables member is a reference to the tables the loader returns, so a Game holds no copy of
// them.
Game::Game(Platform& platform) : platform(platform), console(platform), tables(loadGameTables()) {}

void Game::tune(std::string_view text) {
  if (!options.noSound) console.playTune(text);
}

void Game::tone(float frequency, float ticks) {
  if (!options.noSound) console.playTone(frequency, ticks);
}

void Game::toneOrDelay(float frequency, float ticks, float quietSeconds) {
  if (options.noSound) {
    // The wait is given in seconds, while the tone's length is in ticks, so callers pass both.
    console.delaySeconds(quietSeconds);
  } else {
    console.playTone(frequency, ticks);
  }
}

const LevelRow& Game::levelRow() const { return row(tables.levels, hero.level); }
const MonsterRow& Game::monsterRow() const { return row(tables.monsters, battle.monsterId); }
const ItemRow& Game::item(float id) const { return row(tables.items, id); }
const WeaponEffectRow& Game::weaponEffect() const {
  return row(tables.weaponEffects, hero.weaponId);
}

float attackValue(const Game& game) {
  return game.levelRow().attack + game.item(game.hero.weaponId).power;
}

// No test for a missing shield is needed: shieldId 0 selects entry 0 of the items, whose power is
// 0.
float defenseValue(const Game& game) {
  return game.levelRow().defense + game.item(game.hero.armorId).power +
         game.item(game.hero.shieldId).power;
}

}  // namespace zarkoven
