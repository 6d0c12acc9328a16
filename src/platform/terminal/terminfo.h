// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The terminal's one way into the terminfo database: terminfo.cpp is the only
// file that includes <term.h>.

#include <optional>
#include <string>

// Before <term.h>, whose macros (columns, lines, key_down...) would rename
// what they declare: terminfo.cpp reads the capabilities of the table and the
// strings of the keys.
#include "platform/terminal/capabilities.h"
#include "platform/terminal/key_decoder.h"

namespace zarkoven {
namespace terminfo {

// Empty when terminfo has an entry for TERM that the game can draw on;
// otherwise why not, as one sentence (UTF-8) for standard error: no TERM, no
// database, an unknown terminal, a printing or a generic entry, one whose
// cursor cannot be moved or moves in a way the display cannot fill in.
// When empty, `usable` holds the entry, so that the terminal made next need
// not read it again.
std::string problem(std::optional<TerminalEntry>& usable);

// A parameterised string filled in with the two numbers (the other parameters
// 0), as terminfo's formatter gives it: padding included. Empty when the
// formatter refuses it.
std::string fillIn(const std::string& format, int first, int second);

}  // namespace terminfo
}  // namespace zarkoven
