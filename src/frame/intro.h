// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "game/game.h"

namespace zarkoven {

// The opening sequence before each new game.
void playIntro(Game& game);

}  // namespace zarkoven
