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
// The key string of a character typed (or pasted, or sent by an input
// method) in any front end: its code page 437 code, as the PC's keyboard gave
// it. A character the code page lacks (ã, €), and the symbols the code page
// shows at the control codes (☺ 1, ♪ 13, ← 27), which typed must not act as
// Enter or Escape, give keys::unknown: it matches no game key and
// still answers a wait for any key.
std::string keyOfTyped(char32_t ch);
// Ctrl with a letter (either case): the control character the PC's keyboard
// gave for it ("\x03" for Ctrl-C); empty for anything but a letter.
std::string keyOfControlLetter(char32_t letter);
// Appends the UTF-8 encoding of a character.
void appendUtf8(std::string& out, char32_t ch);
// Decodes the next character of a UTF-8 text starting at pos and advances pos;
// a malformed byte decodes as U+FFFD and is skipped.
char32_t nextUtf8(std::string_view text, std::size_t& pos);

}  // namespace zarkoven
