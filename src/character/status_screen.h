/*
 * Shows the hero's equipment, values and play time until a key returns to the main menu.
 */
#pragma once

#include "game/game.h"

namespace zarkoven {

Step runStatusScreen(Game& game);

}  // namespace zarkoven
