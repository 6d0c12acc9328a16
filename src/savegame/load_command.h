#pragma once

#include "frame/game.h"

namespace zarkoven {

Step runLoadCommand(Game& game);

}  // namespace zarkoven
