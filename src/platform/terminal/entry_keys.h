// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <vector>

#include "platform/terminal/capabilities.h"
#include "platform/terminal/key_decoder.h"

namespace zarkoven {

// The key strings of a terminal's entry, in the order of keyCapabilities().
std::vector<terminal_text::KeyString> entryKeys(const TerminalEntry& entry);

}  // namespace zarkoven
