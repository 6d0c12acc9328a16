// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string_view>

#include "console/console.h"

namespace zarkoven {

// Asks the question in the MessageBox beside the SIM/NAO box at rows 16-19,
// column 51. The cursor starts on SIM at every call. True when SIM is chosen;
// false for NAO or Escape.
bool askYesNo(Console& console, std::string_view row21, std::string_view row22);

void eraseYesNoBox(Console& console);

}  // namespace zarkoven
