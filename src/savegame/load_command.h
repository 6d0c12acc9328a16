#pragma once

#include "game/game.h"

namespace zarkoven {

Step runLoadCommand(Game& game);

}  // namespace zarkoven
