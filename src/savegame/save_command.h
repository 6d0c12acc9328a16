#pragma once

#include "frame/game.h"

namespace zarkoven {

Step runSaveCommand(Game& game);

}  // namespace zarkoven
