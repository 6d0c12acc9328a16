#include "platform/terminal/charset.h"

#include <locale.h>

#include <climits>
#include <cwchar>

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
  const locale_t named = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (!named) return ascii();
  const std::shared_ptr<void> locale(named, [](void* l) { freelocale(static_cast<locale_t>(l)); });
  return LocaleCharset([locale](char32_t ch) {
    const locale_t previous = uselocale(static_cast<locale_t>(locale.get()));
    std::string bytes = inCurrentLocale(ch);
    uselocale(previous);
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

char vt100LineDrawing(char32_t ch) {
  const std::size_t at = kDrawn.find(ch);
  return at == kDrawn.npos ? 0 : kLetters[at];
}

}  // namespace zarkoven
