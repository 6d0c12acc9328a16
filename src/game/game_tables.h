// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "game/hero_state.h"

namespace zarkoven {

// The constant tables of the game, indexed from 1; entry 0 holds zeros and an
// empty name (the ItemTable entry 0 is "no shield").

struct LevelRow {
  float maxHp, expNext, attack, defense;
};

struct MonsterRow {
  std::string_view name;
  float hp, attack, defense, exp, money, escapeChance;
};

struct ItemRow {
  std::string_view name;
  float power, price;
};

struct WeaponEffectRow {
  std::string_view glyph;
  int color;
  float frequency;
};

// The healing items, in the order of the item menu's and the shop's rows.
struct HealingItemRow {
  std::string_view name;
  std::string_view plural;
  float HeroState::* count;
  float hpRestored;
  float price;
};

inline constexpr int kTopLevel = 30;
inline constexpr int kMonsterCount = 74;
inline constexpr int kFinalBossId = 72;
inline constexpr int kHiddenBossId = 73;
inline constexpr int kItemCount = 29;
inline constexpr int kWeaponCount = 12;
inline constexpr int kHealingItemCount = 3;
// No healing item is sold to a hero who owns this many of its kind.
inline constexpr float kMaxHealingCount = 99;
// The most of a kind a save may hold: an edited save may hold more than 99,
// up to what the item box has room for (three digits), and no purchase takes
// a count beyond it.
inline constexpr float kMostHealingCount = 999;

struct GameTables {
  std::array<LevelRow, kTopLevel + 1> levels;
  std::array<MonsterRow, kMonsterCount + 1> monsters;
  std::array<ItemRow, kItemCount + 1> items;
  std::array<WeaponEffectRow, kWeaponCount + 1> weaponEffects;
  std::span<const int> weaponsOnSale;
  std::span<const int> armorsOnSale;
  std::span<const int> shieldsOnSale;
  std::array<HealingItemRow, kHealingItemCount> healingItems;
};

// The tables, built into the program once.
const GameTables& loadGameTables();

}  // namespace zarkoven
