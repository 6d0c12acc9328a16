// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "game/game.h"

namespace zarkoven {

Step runMainMenu(Game& game);

// Leaves the console as the game found it and ends the program.
Step quitProgram(Game& game);

}  // namespace zarkoven
