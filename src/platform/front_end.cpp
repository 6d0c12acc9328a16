// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/front_end.h"

namespace zarkoven {

Platform assemblePlatform(FrontEnd& frontEnd, Speaker& speaker, FileAccess& files,
                          FrontEndClock& clock, RandomSource& random) {
  // Attached before the Platform is handed out, so the game's first wait is already spent in the
  // front end.
  clock.attach(&frontEnd);
  return Platform{frontEnd, frontEnd, frontEnd, clock, speaker, random, files};
}

}  // namespace zarkoven
