/*
 * Declares the shop menu's entry point, which returns the next Step.
 */
#pragma once

#include "game/game.h"

namespace zarkoven {

Step runShopMenu(Game& game);

}  // namespace zarkoven
