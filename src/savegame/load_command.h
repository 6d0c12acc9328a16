// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "game/game.h"

namespace zarkoven {

Step runLoadCommand(Game& game);

}  // namespace zarkoven
