// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "platform/window/font.h"

namespace zarkoven::web {

// The window's console font, put into the page when it is built: the page
// reads no file.
extern const window::Font kConsoleFont;

}  // namespace zarkoven::web
