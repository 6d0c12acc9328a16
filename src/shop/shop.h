#pragma once

#include "frame/game.h"

namespace zarkoven {

Step runShopMenu(Game& game);

}  // namespace zarkoven
