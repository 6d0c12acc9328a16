// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace zarkoven::terminal_text {

// A close ASCII character for a Unicode character, for terminals whose locale
// is not UTF-8: box drawing becomes + - |, blocks #, accented letters their
// base letter, anything without a likeness '?'.
char asciiGlyph(char32_t ch);
// A UTF-8 text with every character replaced by its asciiGlyph().
std::string asciiText(std::string_view utf8);

}  // namespace zarkoven::terminal_text
