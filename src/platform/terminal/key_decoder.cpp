#include "platform/terminal/key_decoder.h"

#include <cstdint>
#include <iterator>
#include <utility>

#include "platform/cp437.h"
#include "platform/platform.h"

namespace zarkoven::terminal_text {
namespace {

using keys::extended;
using Kind = Decoded::Kind;

// Longer than any key's sequence; a run beyond it is noise, not a key to wait for.
constexpr std::size_t kLongestSequence = 64;
// Reports of the terminal in string form (titles, colours) are longer.
constexpr std::size_t kLongestString = 4096;

Decoded keyOf(std::size_t length, std::string key) { return {Kind::Key, length, std::move(key)}; }
Decoded reportOf(std::size_t length) { return {Kind::Report, length, {}}; }
const Decoded kIncomplete{};

std::string functionKey(int n) {
  if (n >= 1 && n <= 10) return extended(scan::f1 + n - 1);
  if (n == 11) return extended(scan::f11);
  if (n == 12) return extended(scan::f12);
  return keys::unknown;
}

// The final byte of a CSI or SS3 sequence, whatever modifiers came before it:
// the game knows no modified keys, so Shift-Up is still Up.
std::string keyOfFinal(int final) {
  constexpr std::string_view kFinals = "ABCDEFHZ";
  constexpr int kScans[] = {scan::up,     scan::down, scan::right, scan::left,
                            scan::centre, scan::end,  scan::home,  scan::backTab};
  static_assert(std::size(kScans) == kFinals.size());
  if (final >= 'P' && final <= 'S') return functionKey(final - 'P' + 1);
  const std::size_t at = kFinals.find(static_cast<char>(final));
  return at == std::string_view::npos ? keys::unknown : extended(kScans[at]);
}

// "ESC [ n ~" keys, numbered as the VT220 numbered them.
std::string keyOfNumber(int n) {
  constexpr int kScans[] = {0,         scan::home,   scan::insert,   scan::del,
                            scan::end, scan::pageUp, scan::pageDown, scan::home,
                            scan::end};
  if (n >= 1 && n <= 8) return extended(kScans[n]);
  if (n >= 11 && n <= 15) return functionKey(n - 10);
  if (n >= 17 && n <= 21) return functionKey(n - 11);
  if (n == 23 || n == 24) return functionKey(n - 12);
  return keys::unknown;
}

// The first parameter of a sequence; a run of digits too long for any key
// counts as no key rather than overflowing.
int firstParameter(std::string_view parameters) {
  int n = 0;
  for (const char c : parameters) {
    if (c < '0' || c > '9') break;
    if (n > 1000) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// What the terminal says of itself rather than of a key: mouse and focus
// reports, the answers to status and attribute requests, paste brackets.
bool isReport(std::string_view parameters, bool intermediates, char final) {
  if (intermediates) return true;
  if (!parameters.empty() && parameters[0] >= '<') return true;
  switch (final) {
    case 'I':
    case 'O':
      return parameters.empty();
    case 'M':
    case 'm':
    case 'c':
    case 'n':
    case 't':
    case 'x':
    case 'y':
      return true;
    case 'R':
      // A cursor position; "1;n R" is F3 with modifiers.
      return parameters.find(';') != std::string_view::npos && firstParameter(parameters) != 1;
    case '~': {
      const int n = firstParameter(parameters);
      return n == 200 || n == 201;
    }
    default:
      return false;
  }
}

bool isContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

struct Utf8 {
  Kind kind;           // Key: a character (or a broken byte when !valid)
  std::size_t length;  // bytes taken
  char32_t ch = 0;
  bool valid = false;
};

// The UTF-8 character at `from`, with the ranges that keep out overlong forms
// and surrogates.
Utf8 decodeUtf8(std::string_view in, std::size_t from, bool moreMayCome) {
  const auto lead = static_cast<unsigned char>(in[from]);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t ch = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    ch = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    ch = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    ch = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {Kind::Key, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (from + i >= in.size()) return {moreMayCome ? Kind::Incomplete : Kind::Key, i};
    const auto b = static_cast<unsigned char>(in[from + i]);
    const bool inRange = i == 1 ? b >= low && b <= high : isContinuation(b);
    if (!inRange) return {Kind::Key, i};
    ch = (ch << 6) | (b & 0x3F);
  }
  return {Kind::Key, length, ch, true};
}

std::string keyOfAscii(unsigned char c) {
  if (c == '\r' || c == '\n') return keys::enter;
  if (c == 127 || c == 8) return "\b";
  if (c == 0) return extended(scan::ctrlAt);
  return std::string(1, static_cast<char>(c));
}

Decoded decodeCsi(std::string_view in, bool moreMayCome) {
  std::size_t at = 2;
  if (at < in.size() && in[at] == '[') {
    // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
    if (at + 1 >= in.size()) return moreMayCome ? kIncomplete : keyOf(at + 1, keys::unknown);
    const char final = in[at + 1];
    return keyOf(at + 2,
                 final >= 'A' && final <= 'E' ? functionKey(final - 'A' + 1) : keys::unknown);
  }
  const std::size_t parametersFrom = at;
  while (at < in.size() && in[at] >= 0x30 && in[at] <= 0x3F) ++at;
  const std::string_view parameters = in.substr(parametersFrom, at - parametersFrom);
  const std::size_t intermediatesFrom = at;
  while (at < in.size() && in[at] >= 0x20 && in[at] <= 0x2F) ++at;
  const bool intermediates = at > intermediatesFrom;
  if (at >= in.size()) {
    if (moreMayCome && at < kLongestSequence) return kIncomplete;
    return keyOf(at, keys::unknown);  // Alt-[, or a sequence cut short
  }
  const char final = in[at];
  // A sequence broken by another byte ends before it; that byte starts afresh.
  if (final < 0x40 || final > 0x7E) return keyOf(at, keys::unknown);
  const std::size_t length = at + 1;
  if (final == 'M' && parameters.empty() && !intermediates) {
    // The old mouse report: three bytes of button and position follow.
    if (in.size() >= length + 3) return reportOf(length + 3);
    return moreMayCome ? kIncomplete : reportOf(in.size());
  }
  if (isReport(parameters, intermediates, final)) return reportOf(length);
  if (final == '~') return keyOf(length, keyOfNumber(firstParameter(parameters)));
  return keyOf(length, keyOfFinal(final));
}

Decoded decodeSs3(std::string_view in, bool moreMayCome) {
  std::size_t at = 2;
  while (at < in.size() && in[at] >= '0' && in[at] <= '9') ++at;
  if (at >= in.size()) return moreMayCome ? kIncomplete : keyOf(2, keys::unknown);  // Alt-O
  const char final = in[at];
  if (final < 0x40 || final > 0x7E) return keyOf(2, keys::unknown);
  const std::size_t length = at + 1;
  if (final == 'M') return keyOf(length, keys::enter);
  // The keypad in application mode sends its keys as SS3 sequences too.
  if (final >= 'p' && final <= 'y') return keyOf(length, std::string(1, '0' + (final - 'p')));
  if (final >= 'j' && final <= 'o') return keyOf(length, std::string(1, "*+,-./"[final - 'j']));
  return keyOf(length, keyOfFinal(final));
}

// OSC, DCS, APC, PM and SOS strings, which end with BEL or ESC \. One that
// never ends was no string but Alt with a key, and what follows is decoded
// afresh.
Decoded decodeString(std::string_view in, bool moreMayCome) {
  for (std::size_t at = 2; at < in.size() && at < kLongestString; ++at) {
    if (in[at] == '\a') return reportOf(at + 1);
    if (in[at] != '\x1b') continue;
    if (at + 1 >= in.size()) break;
    if (in[at + 1] == '\\') return reportOf(at + 2);
    return keyOf(2, keys::unknown);
  }
  if (moreMayCome && in.size() < kLongestString) return kIncomplete;
  return keyOf(2, keys::unknown);
}

Decoded decodeEscape(std::string_view in, bool moreMayCome, bool utf8) {
  if (in.size() < 2) return moreMayCome ? kIncomplete : keyOf(1, keys::escape);
  const auto b = static_cast<unsigned char>(in[1]);
  switch (b) {
    case '[':
      return decodeCsi(in, moreMayCome);
    case 'O':
      return decodeSs3(in, moreMayCome);
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
      return decodeString(in, moreMayCome);
    default:
      break;
  }
  if (b > ' ' && b < 0x7F) return keyOf(2, keys::unknown);  // Alt with a key
  if (b >= 0x80) {
    if (!utf8) return keyOf(2, keys::unknown);
    const Utf8 next = decodeUtf8(in, 1, moreMayCome);
    if (next.kind == Kind::Incomplete) return kIncomplete;
    if (next.valid) return keyOf(1 + next.length, keys::unknown);
  }
  // Before another ESC, Enter, Space or any control the Escape is a key of its own.
  return keyOf(1, keys::escape);
}

}  // namespace

Decoded decodeKey(std::string_view input, bool moreMayCome, bool utf8) {
  if (input.empty()) return kIncomplete;
  const auto first = static_cast<unsigned char>(input[0]);
  if (first == 0x1b) return decodeEscape(input, moreMayCome, utf8);
  if (first < 0x80) return keyOf(1, keyOfAscii(first));
  if (!utf8) return keyOf(1, keys::unknown);
  const Utf8 ch = decodeUtf8(input, 0, moreMayCome);
  if (ch.kind == Kind::Incomplete) return kIncomplete;
  const int code = ch.valid ? typedCp437(ch.ch) : -1;
  return keyOf(ch.length, code >= 0 ? std::string(1, static_cast<char>(code)) : keys::unknown);
}

}  // namespace zarkoven::terminal_text
