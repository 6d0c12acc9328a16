/*
 * Declares the menu command that asks, then saves the game.
 */
#pragma once

#include "game/game.h"

namespace zarkoven {

Step runSaveCommand(Game& game);

}  // namespace zarkoven
