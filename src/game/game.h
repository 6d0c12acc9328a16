// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string_view>

#include "console/console.h"
#include "game/battle_state.h"
#include "game/game_tables.h"
#include "game/hero_state.h"
#include "game/menu_entries.h"
#include "platform/platform.h"

namespace zarkoven {

// What comes next: every screen returns one of these to the flow loop, which
// runs it. No screen calls another, so the stack never grows with play.
enum class Step { NewGame, MainMenu, Status, Battle, Shop, ItemMenu, Save, Load, Quit };

// The whole state of a run: the records every screen reads and writes, the
// tables and the console.
struct Game {
  explicit Game(Platform& platform);

  Platform& platform;
  Console console;
  const GameTables& tables;
  HeroState hero;
  StartupOptions options;
  SessionClock sessionClock;
  SessionState session;
  BattleState battle;

  float clockNow() { return platform.clock.now(); }
  float playTime() { return sessionClock.elapsedSeconds(clockNow()); }

  // A tune or a tone, unless the game was started with -nosound.
  void tune(std::string_view text);
  void tone(float frequency, float ticks);
  // A tone of the battle animations: without sound a quiet wait of its own
  // takes its place, so the animation keeps its pace.
  void toneOrDelay(float frequency, float ticks, float quietSeconds);

  const LevelRow& levelRow() const;
  const MonsterRow& monsterRow() const;
  const ItemRow& item(float id) const;
  const WeaponEffectRow& weaponEffect() const;
};

// The hero's attack and defence values: the level's plus the equipment's.
float attackValue(const Game& game);
float defenseValue(const Game& game);

}  // namespace zarkoven
