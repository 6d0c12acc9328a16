// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zarkoven {

// A value or a name as a line for the player can show it: the printable
// characters of valid UTF-8 as they are, every other byte (a control
// character, a line feed, a byte of no valid sequence) as \xNN, so that the
// line stays one line and cannot drive the terminal. Past `longestBytes` of
// the text it is cut, at a character, and "..." follows.
std::string shownText(std::string_view text, std::size_t longestBytes = std::string_view::npos);

}  // namespace zarkoven
