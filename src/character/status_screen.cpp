#include "character/status_screen.h"

namespace zarkoven {

Step runStatusScreen(Game&) { return Step::MainMenu; }

}  // namespace zarkoven
