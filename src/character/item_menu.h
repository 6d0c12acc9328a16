#pragma once

#include "frame/game.h"

namespace zarkoven {

Step runItemMenu(Game& game);

}  // namespace zarkoven
