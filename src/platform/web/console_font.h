// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "platform/raster/font.h"

namespace zarkoven::web {

// The console font the window reads, put into the page when it is built: the page
// reads no file.
extern const raster::Font kConsoleFont;

}  // namespace zarkoven::web
