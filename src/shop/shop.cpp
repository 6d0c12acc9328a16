#include "shop/shop.h"

namespace zarkoven {

Step runShopMenu(Game&) { return Step::MainMenu; }

}  // namespace zarkoven
