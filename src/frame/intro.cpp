#include "frame/intro.h"

namespace zarkoven {

void playIntro(Game&) {}

}  // namespace zarkoven
