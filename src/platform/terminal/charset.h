// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zarkoven {

// How the terminal's locale writes characters: the bytes of a character its
// character set has and that takes one column; nothing for the others, which
// the display draws otherwise.
class LocaleCharset {
 public:
  using Encoder = std::function<std::string(char32_t)>;
  explicit LocaleCharset(Encoder encode) : encode_(std::move(encode)) {}

  // The locale the environment names (LC_ALL, LC_CTYPE, LANG), whether or not
  // the program has set it (its own locale is the same afterwards); ASCII when
  // it names none that is installed.
  static LocaleCharset fromEnvironment();
  // The locale the program has set.
  static LocaleCharset current();
  static LocaleCharset ascii();

  std::string encode(char32_t ch) const { return encode_(ch); }
  // A UTF-8 text in the locale's characters, each one it lacks by its ASCII
  // likeness.
  std::string text(std::string_view utf8) const;

 private:
  Encoder encode_;
};

// A codeset name (nl_langinfo(CODESET)) of UTF-8.
bool isUtf8Codeset(const char* codeset);

// The letter of the VT100's line-drawing set (as terminfo's acsc names them)
// that draws a likeness of the character: a frame's corner or line, a block,
// an arrow; 0 when none does.
char vt100LineDrawing(char32_t ch);

}  // namespace zarkoven
