#include "character/item_menu.h"

namespace zarkoven {

Step runItemMenu(Game&) { return Step::MainMenu; }

}  // namespace zarkoven
