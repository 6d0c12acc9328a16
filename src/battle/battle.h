/*
 * Runs a whole battle and names the step that follows it.
 */
#pragma once

#include "game/game.h"

namespace zarkoven {

Step startBattle(Game& game);

}  // namespace zarkoven
