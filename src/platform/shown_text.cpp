// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/shown_text.h"

namespace zarkoven {
namespace {

// The length of the valid UTF-8 sequence of one printable character at the
// start of `text`, or 0. Overlong forms, surrogates and values beyond U+10FFFF
// are no valid sequence; the C1 control characters (U+0080-U+009F), which some
// terminals obey as they do ESC, are no printable character.
std::size_t printableCharacter(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  if (first >= 0x20 && first < 0x7F) return 1;
  std::size_t length = 0;
  char32_t ch = 0;
  char32_t smallest = 0;
  if ((first & 0xE0) == 0xC0) {
    length = 2;
    ch = first & 0x1F;
    smallest = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3;
    ch = first & 0x0F;
    smallest = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4;
    ch = first & 0x07;
    smallest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (byte(i) & 0x3F);
  }
  if (ch < smallest || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  if (ch < 0xA0) return 0;
  return length;
}

}  // namespace

std::string shownText(std::string_view text, std::size_t longestBytes) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = printableCharacter(text.substr(at));
    if (at + (length == 0 ? 1 : length) > longestBytes) {
      shown += "...";
      break;
    }
    if (length > 0) {
      shown.append(text.substr(at, length));
      at += length;
    } else {
      const auto byte = static_cast<unsigned char>(text[at]);
      shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
      ++at;
    }
  }
  return shown;
}

}  // namespace zarkoven
