#pragma once

#include "frame/game.h"

namespace zarkoven {

Step runStatusScreen(Game& game);

}  // namespace zarkoven
