// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarkoven {

// The Unicode character that code page 437 shows for a code (0-255).
char32_t cp437ToUnicode(std::uint8_t code);
// The code page 437 code of a Unicode character, or -1 when it has none.
int unicodeToCp437(char32_t ch);
// The code a typed character gives as a key, or -1 when it gives none of its
// own: a character the code page lacks, and the symbols the code page shows at
// the control codes (☺ 1, ♪ 13, ← 27), which typed or pasted must not act as
// Enter or Escape.
int typedCp437(char32_t ch);
// Appends the UTF-8 encoding of a character.
void appendUtf8(std::string& out, char32_t ch);
// Decodes the next character of a UTF-8 text starting at pos and advances pos;
// a malformed byte decodes as U+FFFD and is skipped.
char32_t nextUtf8(std::string_view text, std::size_t& pos);

}  // namespace zarkoven
