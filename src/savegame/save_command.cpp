#include "savegame/save_command.h"

namespace zarkoven {

Step runSaveCommand(Game&) { return Step::MainMenu; }

}  // namespace zarkoven
