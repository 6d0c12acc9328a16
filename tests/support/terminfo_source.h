// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string_view>

#include "platform/terminal/capabilities.h"

namespace zarkoven::testing {

// A terminal description written as terminfo source (as infocmp prints it):
// capabilities separated by commas, `name=value` for a string, `name#number`,
// `name` for a flag, `name@` to drop one given before; lines that begin with '#' are
// comments. In a value \E is Escape, ^X a control character, \, a comma and
// \NNN an octal byte, as tic reads them.
TerminalEntry terminfoEntry(std::string_view source);

}  // namespace zarkoven::testing
