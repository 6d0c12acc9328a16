#pragma once

#include "frame/game.h"

namespace zarkoven {

Step startBattle(Game& game);

}  // namespace zarkoven
