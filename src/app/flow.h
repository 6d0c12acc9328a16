// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

#include "frame/startup.h"
#include "game/game.h"

namespace zarkoven {

// Runs one screen and returns the one that comes next.
Step runStep(Game& game, Step step);

// Hands control from screen to screen until the program is to end.
void runFlow(Game& game, Step first);

// The whole program: banner, seeding, then new games and screens until the
// end. Returns the exit status.
// `frontEndOptions`: the usage text's lines for the front end's own options.
int runProgram(Game& game, const std::vector<std::string>& arguments,
               FrontEndOptions frontEndOptions = {});

}  // namespace zarkoven
