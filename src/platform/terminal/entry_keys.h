// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <vector>

#include "platform/terminal/key_decoder.h"

namespace zarkoven {

// The key strings of the terminal named (TERM when null), from the terminfo
// database; none when it is unknown.
std::vector<terminal_text::KeyString> loadEntryKeys(const char* name = nullptr);

}  // namespace zarkoven
