// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace zarkoven {

// The highest initiative at which the hero strikes first.
inline constexpr float kHeroFirstUpTo = 50;

// What a battle remembers between its steps. Every field that matters is set
// when a battle starts or before it is read.
struct BattleState {
  float monsterId = 0;
  float monsterHp = 0;
  // 1-50: the hero acts first this turn; 51-100: the monster does; 0: the
  // hero's action is over and the monster's attack ends the turn.
  float initiative = 0;
  bool fleeRequested = false;
  bool battleTunePending = false;
};

// Who strikes first in this turn. An initiative of 0 counts as the hero's: her
// action is already over, so the monster's attack is the turn's second.
inline bool heroStrikesFirst(const BattleState& battle) {
  return battle.initiative <= kHeroFirstUpTo;
}

}  // namespace zarkoven
