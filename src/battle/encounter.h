// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "game/game.h"

namespace zarkoven {

// The highest monster id that the normal mode offers a hero of this level.
float encounterMaxId(float level);

// The opponent of a new battle: from the hero's level (or any monster in the
// crazy mode), drawn again until the level and boss rules accept it.
float chooseMonster(Game& game);

}  // namespace zarkoven
