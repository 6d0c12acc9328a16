#include "savegame/load_command.h"

namespace zarkoven {

Step runLoadCommand(Game&) { return Step::MainMenu; }

}  // namespace zarkoven
