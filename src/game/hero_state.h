// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "platform/platform.h"

namespace zarkoven {

// The hero, as a save file keeps it. Every field is a single-precision value
// holding a whole number.
struct HeroState {
  float level = 0;
  float exp = 0;
  float money = 0;
  float weaponId = 0;
  float armorId = 0;
  float shieldId = 0;  // 0: no shield
  float hp = 0;
  float kalvinarCount = 0;
  float sorbelCount = 0;
  float glavineCount = 0;
  float bossDefeated = 0;  // 1 once KRUVEL has been beaten in this game
  friend bool operator==(const HeroState&, const HeroState&) = default;
};

struct StartupOptions {
  bool noIntro = false;
  bool noSound = false;
  bool crazyMode = false;
};

// The first play time whose text (hours:minutes:seconds) no longer shows its
// whole seconds: single precision loses them in the hours and minutes from
// here on, and the load refuses it. Play reaches it only after eight and a
// half years, or from a save that was close to it.
inline constexpr float kPlayTimeLimit = 268441216.0f;
// The last play time below it (single precision steps by 32 there): the play
// time stops here, so that no save holds a time the load refuses.
inline constexpr float kLongestPlayTime = kPlayTimeLimit - 32;

// The time base of the play time: the clock's value minus startTime. The
// midnight correction is made once, and only when the difference is negative.
struct SessionClock {
  float startTime = 0;

  void start(float clockNow) { startTime = clockNow; }
  float elapsedSeconds(float clockNow) const {
    float d = clockNow - startTime;
    if (d < 0) d = d + kSecondsPerDay;
    return d < kPlayTimeLimit ? d : kLongestPlayTime;
  }
  void resume(float clockNow, float playTime) { startTime = clockNow - playTime; }
};

struct SessionState {
  // The one cursor of the main menu, the battle commands, the item menu and
  // the shop menu.
  int menuCursor = 0;
  bool inBattle = false;
};

}  // namespace zarkoven
