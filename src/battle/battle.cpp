#include "battle/battle.h"

namespace zarkoven {

Step startBattle(Game&) { return Step::MainMenu; }

}  // namespace zarkoven
