// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/charset.h"

#include <langinfo.h>
#include <strings.h>

#include <climits>
#include <clocale>
#include <cstdint>
#include <cwchar>
#include <unordered_map>
#include <utility>

#include "platform/cp437.h"
#include "platform/terminal/ascii_glyphs.h"

namespace zarkoven {
namespace {

// The character in the current locale (the thread's, when one is in use).
std::string inCurrentLocale(char32_t ch) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(ch), &state);
  if (n == static_cast<std::size_t>(-1) || wcwidth(static_cast<wchar_t>(ch)) != 1) return {};
  return std::string(bytes, n);
}

// Box drawing by its shape, single and double lines alike (the VT100 has
// single ones only), then blocks and a few symbols.
constexpr std::u32string_view kDrawn =
    U"─│┌┐└┘├┤┬┴┼═║╒╓╔╕╖╗╘╙╚╛╜╝╞╟╠╡╢╣╤╥╦╧╨╩╪╫╬█▄▌▐▀░▒▓►◄▲▼·∙°±≤≥π£♦";
constexpr std::string_view kLetters =
    "qxlkmjtuwvnqxlllkkkmmmjjjtttuuuwwwvvvnnn00000haa+,-.~~fgyz{}`";
static_assert(kDrawn.size() == kLetters.size());

}  // namespace

LocaleCharset LocaleCharset::fromEnvironment() {
  // Looked up once for every character the game shows, with the locale set
  // only meanwhile: glibc's newlocale would do without the switch, but it leaks
  // whenever LOCPATH is set.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "");
  std::unordered_map<char32_t, std::string> table;
  const auto add = [&table](char32_t ch) { table.emplace(ch, inCurrentLocale(ch)); };
  for (int code = 0; code < 256; ++code) add(cp437ToUnicode(static_cast<std::uint8_t>(code)));
  for (char32_t ch = 0xA0; ch <= 0xFF; ++ch) add(ch);
  const bool utf8 = isUtf8Codeset(nl_langinfo(CODESET));
  std::setlocale(LC_CTYPE, saved.c_str());
  return LocaleCharset([table = std::move(table), utf8](char32_t ch) {
    if (const auto found = table.find(ch); found != table.end()) return found->second;
    // Beyond the table UTF-8 still has every character there is.
    std::string bytes;
    if (utf8 && ch >= 0x20 && ch != 0x7F) appendUtf8(bytes, ch);
    return bytes;
  });
}

LocaleCharset LocaleCharset::current() { return LocaleCharset(inCurrentLocale); }

LocaleCharset LocaleCharset::ascii() {
  return LocaleCharset([](char32_t ch) { return ch < 0x7F ? std::string(1, char(ch)) : ""; });
}

std::string LocaleCharset::text(std::string_view utf8) const {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t ch = nextUtf8(utf8, pos);
    const std::string bytes = encode(ch);
    out += bytes.empty() ? std::string(1, terminal_text::asciiGlyph(ch)) : bytes;
  }
  return out;
}

bool isUtf8Codeset(const char* codeset) {
  return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

char vt100LineDrawing(char32_t ch) {
  const std::size_t at = kDrawn.find(ch);
  return at == kDrawn.npos ? 0 : kLetters[at];
}

}  // namespace zarkoven
