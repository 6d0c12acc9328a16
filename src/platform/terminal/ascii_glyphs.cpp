// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/ascii_glyphs.h"

#include "platform/cp437.h"

namespace zarkoven::terminal_text {
namespace {

// U+00A0 to U+00FF, each by its nearest ASCII character.
constexpr char kLatin1[] =
    " !cL?Y|S\"ca<--r-o+23'uP.,1o>????"
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPs"
    "aaaaaaaceeeeiiiidnooooo/ouuuuypy";
// The table is indexed by the offset from U+00A0, so it needs exactly 96 characters, plus the
// closing zero.
static_assert(sizeof kLatin1 == 96 + 1);

constexpr std::u32string_view kHorizontalLines = U"─━┄┅┈┉╌╍═╴╶╸╺╼╾";
constexpr std::u32string_view kVerticalLines = U"│┃┆┇┊┋╎╏║╵╷╹╻╽╿";

// The other characters that have a likeness, each above its ASCII stand-in.
constexpr std::u32string_view kLikenessOf =
    U"■◘◙►→◄←▲↑▼↓↕↨⌠⌡↔▬⌐–—∙…•☼♥♦♣♠○☺☻∟‼‘’“”ƒφΦ₧αΓπΣστΘΩδε∞∩ⁿ≡≥≤≈√╱╲";
constexpr std::string_view kLikeness =
    "###>><<^^vv||||-----..******ooo+!''\"\"fffPaGpSstOOde8nn=><~v/\\";
// The two strings are matched by position, ■ with '#' first, so an addition to one needs its
// partner at the same place in the other.
static_assert(kLikenessOf.size() == kLikeness.size());

}  // namespace

char asciiGlyph(char32_t ch) {
  // ASCII passes unchanged, control characters included; U+0080 to U+009F match none of the tests
  // and end as '?'.
  if (ch < 0x80) return static_cast<char>(ch);
  if (ch >= 0xA0 && ch <= 0xFF) return kLatin1[ch - 0xA0];
  // Must come before the box-drawing range below, which contains ╱ and ╲ and would turn them into
  // '+'.
  if (const std::size_t at = kLikenessOf.find(ch); at != std::u32string_view::npos) {
    return kLikeness[at];
  }
  if (kHorizontalLines.find(ch) != std::u32string_view::npos) return '-';
  if (kVerticalLines.find(ch) != std::u32string_view::npos) return '|';
  // The straight lines are taken above, so corners and crossings such as ┼ are left here.
  if (ch >= 0x2500 && ch <= 0x257F) return '+';
  if (ch >= 0x2580 && ch <= 0x259F) return '#';
  return '?';
}

std::string asciiText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // nextUtf8() moves pos on, so the loop has no step of its own.
  for (std::size_t pos = 0; pos < utf8.size();) out += asciiGlyph(nextUtf8(utf8, pos));
  return out;
}

}  // namespace zarkoven::terminal_text
