// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/platform.h"

namespace zarkoven::terminal_text {
namespace {

using keys::extended;
using Kind = Decoded::Kind;

// Longer than any key's sequence; a run beyond it is noise, not a key to wait
// for, and taken as one unknown key.
constexpr std::size_t kLongestSequence = 64;
// Reports of the terminal in string form (titles, colours) are longer.
constexpr std::size_t kLongestString = 4096;

constexpr unsigned char kEscape = 0x1b;
constexpr unsigned char kCsi = 0x9b;
constexpr unsigned char kSs3 = 0x8f;

Decoded keyOf(std::size_t length, std::string key) { return {Kind::Key, length, std::move(key)}; }
Decoded reportOf(std::size_t length) { return {Kind::Report, length, {}}; }
const Decoded kIncomplete{};

unsigned char byteAt(std::string_view in, std::size_t at) {
  return static_cast<unsigned char>(in[at]);
}

// A sequence that stops before it could mean anything: after ESC, the keys as
// typed one by one (Escape, then the rest decoded afresh); after an 8-bit
// introducer, that byte alone as a key unknown to the game.
Decoded cutShort(std::string_view in, std::size_t introLength) {
  if (byteAt(in, 0) == kEscape) return keyOf(1, keys::escape);
  return keyOf(introLength, keys::unknown);
}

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

// The keys of the PC's keypad without Num Lock, by the digit printed on them.
std::string keypadKey(int digit) {
  constexpr int kScans[] = {scan::insert, scan::end,   scan::down, scan::pageDown, scan::left,
                            scan::centre, scan::right, scan::home, scan::up,       scan::pageUp};
  return extended(kScans[digit]);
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
// reports, the answers to status and attribute requests, a paste's end that
// came without its start.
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
    case '~':
      return parameters == "201";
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

// The UTF-8 character at the front, with the ranges that keep out overlong
// forms and surrogates.
Utf8 decodeUtf8(std::string_view in, bool moreMayCome) {
  const unsigned char lead = byteAt(in, 0);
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
    if (i >= in.size()) return {moreMayCome ? Kind::Incomplete : Kind::Key, i};
    const unsigned char b = byteAt(in, i);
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

// The parameters of a sequence, split at ';'; each may hold sub-parameters
// after a ':'.
std::vector<std::string_view> fieldsOf(std::string_view parameters) {
  std::vector<std::string_view> fields;
  for (std::size_t from = 0;;) {
    const std::size_t end = parameters.find(';', from);
    fields.push_back(parameters.substr(from, end - from));
    if (end == std::string_view::npos) return fields;
    from = end + 1;
  }
}

// The sub-parameters of one field.
int subParameter(std::string_view field, std::size_t index) {
  for (; index > 0; --index) {
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos) return -1;
    field.remove_prefix(colon + 1);
  }
  return field.empty() ? -1 : firstParameter(field);
}

// A key the terminal reports with its modifiers (xterm's modifyOtherKeys,
// CSI 27;m;c~, and the CSI c;m u of fixterms and kitty): `code` is the key's
// character, `modifiers` 1 more than the bits of Shift (1), Alt (2), Ctrl (4)
// and the rest. It is the key the terminal sends without such reports: Ctrl
// with a letter is its control character, as the kernel sees it (Ctrl-C is
// the interrupt there), and the other modifiers are dropped as they are for
// the other keys. A release (kitty's event 3) is no key.
Decoded modifiedKey(std::size_t length, int code, std::string_view modifiers) {
  if (subParameter(modifiers, 1) == 3) return reportOf(length);
  const int bits = std::max(subParameter(modifiers, 0), 1) - 1;
  constexpr int kCtrl = 4;
  if (code < 0) return keyOf(length, keys::unknown);
  if (bits & kCtrl) {
    if ((code >= 'a' && code <= 'z') || (code >= '@' && code <= '_')) {
      code &= 0x1F;
    } else if (code == ' ' || code == '2') {
      code = 0;
    } else if (code == '?') {
      code = 0x7F;
    }
  }
  if (code < 0x80) return keyOf(length, keyOfAscii(static_cast<unsigned char>(code)));
  return keyOf(length, keyOfTyped(static_cast<char32_t>(code)));
}

// A CSI sequence whose introducer (ESC [, or the 8-bit CSI) takes `from` bytes.
Decoded decodeCsi(std::string_view in, std::size_t from, bool moreMayCome) {
  std::size_t at = from;
  if (byteAt(in, 0) == kEscape && at < in.size() && in[at] == '[') {
    // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
    if (at + 1 >= in.size()) return moreMayCome ? kIncomplete : cutShort(in, from);
    const char final = in[at + 1];
    return keyOf(at + 2,
                 final >= 'A' && final <= 'E' ? functionKey(final - 'A' + 1) : keys::unknown);
  }
  // Only this much is ever looked at, so a flood of parameter bytes costs no
  // more than one sequence, however it arrives.
  const std::size_t limit = std::min(in.size(), kLongestSequence);
  const std::size_t parametersFrom = at;
  while (at < limit && in[at] >= 0x30 && in[at] <= 0x3F) ++at;
  const std::string_view parameters = in.substr(parametersFrom, at - parametersFrom);
  const std::size_t intermediatesFrom = at;
  while (at < limit && in[at] >= 0x20 && in[at] <= 0x2F) ++at;
  const bool intermediates = at > intermediatesFrom;
  if (at >= limit) {
    if (at >= kLongestSequence) return keyOf(at, keys::unknown);
    return moreMayCome ? kIncomplete : cutShort(in, from);
  }
  const char final = in[at];
  // A sequence broken by another byte was none: that byte starts afresh.
  if (final < 0x40 || final > 0x7E) return cutShort(in, from);
  const std::size_t length = at + 1;
  if (final == 'M' && parameters.empty() && !intermediates) {
    // The old mouse report: three bytes of button and position follow.
    if (in.size() >= length + 3) return reportOf(length + 3);
    return moreMayCome ? kIncomplete : reportOf(in.size());
  }
  if (final == '~' && parameters == "200" && !intermediates) return {Kind::PasteStart, length, {}};
  // rxvt's arrows with Shift; no report is a bare ESC [ c.
  if (final >= 'a' && final <= 'd' && parameters.empty() && !intermediates) {
    return keyOf(length, keyOfFinal(final - 'a' + 'A'));
  }
  if (isReport(parameters, intermediates, final)) return reportOf(length);
  if (!intermediates && (final == 'u' || final == '~')) {
    const std::vector<std::string_view> fields = fieldsOf(parameters);
    if (final == 'u') {
      return modifiedKey(length, subParameter(fields[0], 0), fields.size() > 1 ? fields[1] : "");
    }
    if (fields.size() == 3 && firstParameter(fields[0]) == 27) {
      return modifiedKey(length, firstParameter(fields[2]), fields[1]);
    }
  }
  if (final == '~') return keyOf(length, keyOfNumber(firstParameter(parameters)));
  return keyOf(length, keyOfFinal(final));
}

// An SS3 sequence whose introducer (ESC O, or the 8-bit SS3) takes `from` bytes.
Decoded decodeSs3(std::string_view in, std::size_t from, bool moreMayCome) {
  const std::size_t limit = std::min(in.size(), kLongestSequence);
  std::size_t at = from;
  while (at < limit && in[at] >= '0' && in[at] <= '9') ++at;
  if (at >= limit) {
    if (at >= kLongestSequence) return keyOf(at, keys::unknown);
    return moreMayCome ? kIncomplete : cutShort(in, from);
  }
  const char final = in[at];
  if (final < 0x40 || final > 0x7E) return cutShort(in, from);
  const std::size_t length = at + 1;
  if (final == 'M') return keyOf(length, keys::enter);
  // The keypad in application mode: its digits' codes are the keys of the
  // PC's keypad without Num Lock, as the entries name its corners and centre
  // (ka1 ESC O w, kb2 ESC O u) and as urxvt and st send its arrows; its signs
  // are the signs, with or without Num Lock.
  if (final >= 'p' && final <= 'y') return keyOf(length, keypadKey(final - 'p'));
  if (final == 'n') return keyOf(length, extended(scan::del));
  if (final >= 'j' && final <= 'o') return keyOf(length, std::string(1, "*+,-./"[final - 'j']));
  // rxvt's arrows with Ctrl.
  if (final >= 'a' && final <= 'd') return keyOf(length, keyOfFinal(final - 'a' + 'A'));
  return keyOf(length, keyOfFinal(final));
}

// OSC, DCS, APC, PM and SOS strings, which end with BEL or ESC \. One broken
// by another ESC, or cut short, was no string but keys typed one by one. The
// first `seen` bytes were found unfinished before: only the rest is read.
Decoded decodeString(std::string_view in, bool moreMayCome, std::size_t seen) {
  const std::size_t limit = std::min(in.size(), kLongestString);
  // An earlier look found no end before its last byte, which may be the ESC
  // of the end.
  for (std::size_t at = std::max<std::size_t>(2, seen > 0 ? seen - 1 : 0); at < limit; ++at) {
    if (in[at] == '\a') return reportOf(at + 1);
    if (byteAt(in, at) != kEscape) continue;
    if (at + 1 >= limit) break;
    if (in[at + 1] == '\\') return reportOf(at + 2);
    return keyOf(1, keys::escape);
  }
  if (limit >= kLongestString) return keyOf(limit, keys::unknown);
  if (!moreMayCome) return keyOf(1, keys::escape);
  return {Kind::Incomplete, in.size(), {}};
}

// The end of a paste, with each of the introducers a CSI can have (the 8-bit
// ones only where they are read at all).
constexpr std::string_view kPasteEnds[] = {"\033[201~", "\233201~", "\302\233201~"};

}  // namespace

const std::vector<KeyCapability>& keyCapabilities() {
  static const std::vector<KeyCapability> kCapabilities = [] {
    std::vector<KeyCapability> list = {
        {"kcuu1", keys::up},
        {"kcud1", keys::down},
        {"kcub1", keys::left},
        {"kcuf1", keys::right},
        {"kent", keys::enter},
        {"khome", extended(scan::home)},
        {"kend", extended(scan::end)},
        {"kpp", extended(scan::pageUp)},
        {"knp", extended(scan::pageDown)},
        {"kich1", extended(scan::insert)},
        {"kdch1", extended(scan::del)},
        {"kcbt", extended(scan::backTab)},
        // The keypad's corners and centre, as the PC's keypad without Num Lock.
        {"ka1", extended(scan::home)},
        {"ka3", extended(scan::pageUp)},
        {"kb2", extended(scan::centre)},
        {"kc1", extended(scan::end)},
        {"kc3", extended(scan::pageDown)},
    };
    static constexpr std::string_view kFunctionKeys[] = {
        "kf1", "kf2", "kf3", "kf4", "kf5", "kf6", "kf7", "kf8", "kf9", "kf10", "kf11", "kf12"};
    for (int n = 1; n <= 12; ++n) list.push_back({kFunctionKeys[n - 1], functionKey(n)});
    // The arrows with Shift (no number), and with Alt, Ctrl and their mixes
    // (3 to 7), and the other keys with Shift: the game knows no modified
    // keys, so they are the keys themselves.
    static constexpr std::string_view kModifiedArrows[][6] = {
        {"kUP", "kUP3", "kUP4", "kUP5", "kUP6", "kUP7"},
        {"kDN", "kDN3", "kDN4", "kDN5", "kDN6", "kDN7"},
        {"kLFT", "kLFT3", "kLFT4", "kLFT5", "kLFT6", "kLFT7"},
        {"kRIT", "kRIT3", "kRIT4", "kRIT5", "kRIT6", "kRIT7"}};
    const std::string* arrows[] = {&keys::up, &keys::down, &keys::left, &keys::right};
    for (std::size_t arrow = 0; arrow < std::size(arrows); ++arrow) {
      for (const std::string_view name : kModifiedArrows[arrow]) {
        list.push_back({name, *arrows[arrow]});
      }
    }
    list.push_back({"kHOM", extended(scan::home)});
    list.push_back({"kEND", extended(scan::end)});
    list.push_back({"kPRV", extended(scan::pageUp)});
    list.push_back({"kNXT", extended(scan::pageDown)});
    list.push_back({"kIC", extended(scan::insert)});
    list.push_back({"kDC", extended(scan::del)});
    list.push_back({"kbs", "\b"});
    return list;
  }();
  return kCapabilities;
}

KeyDecoder::KeyDecoder(bool utf8, std::vector<KeyString> entryKeys)
    : utf8_(utf8), eightBitControls_(utf8) {
  for (KeyString& entryKey : entryKeys) {
    const std::string& bytes = entryKey.bytes;
    if (bytes.empty() || bytes.size() > kLongestSequence || bytes == keys::escape) continue;
    const unsigned char first = byteAt(bytes, 0);
    if (first >= 0x20 && first < 0x7F) continue;
    const bool taken = std::any_of(entryKeys_.begin(), entryKeys_.end(),
                                   [&](const KeyString& k) { return k.bytes == bytes; });
    if (taken) continue;
    if (first == kCsi || first == kSs3) eightBitControls_ = true;
    entryKeysFrom_[first].push_back(entryKeys_.size());
    entryKeys_.push_back(std::move(entryKey));
  }
}

// The longest entry key at the front of the input; while a longer one may
// still come, the input waits for it.
bool KeyDecoder::entryKeyAt(std::string_view in, bool moreMayCome, Decoded& decoded) const {
  const KeyString* best = nullptr;
  for (const std::size_t index : entryKeysFrom_[byteAt(in, 0)]) {
    const KeyString& candidate = entryKeys_[index];
    if (in.size() < candidate.bytes.size()) {
      if (moreMayCome && candidate.bytes.starts_with(in)) {
        decoded = kIncomplete;
        return true;
      }
    } else if (in.starts_with(candidate.bytes) &&
               (!best || candidate.bytes.size() > best->bytes.size())) {
      best = &candidate;
    }
  }
  if (!best) return false;
  decoded = keyOf(best->bytes.size(), best->key);
  return true;
}

Decoded KeyDecoder::decodeEscape(std::string_view in, bool moreMayCome, std::size_t seen) const {
  if (in.size() < 2) return moreMayCome ? kIncomplete : keyOf(1, keys::escape);
  switch (in[1]) {
    case '[':
      return decodeCsi(in, 2, moreMayCome);
    case 'O':
      return decodeSs3(in, 2, moreMayCome);
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
      return decodeString(in, moreMayCome, seen);
    default:
      // The game has no use for Alt: an Escape typed ahead of another key is
      // Escape, and that key follows as typed.
      return keyOf(1, keys::escape);
  }
}

Decoded KeyDecoder::decode(std::string_view in, bool moreMayCome, std::size_t seen) const {
  if (in.empty()) return kIncomplete;
  if (Decoded entry; entryKeyAt(in, moreMayCome, entry)) return entry;
  const unsigned char first = byteAt(in, 0);
  if (first == kEscape) return decodeEscape(in, moreMayCome, seen);
  if (first == kCsi && eightBitControls_) return decodeCsi(in, 1, moreMayCome);
  if (first == kSs3 && eightBitControls_) return decodeSs3(in, 1, moreMayCome);
  if (first < 0x80) return keyOf(1, keyOfAscii(first));
  if (!utf8_) return keyOf(1, keys::unknown);
  const Utf8 ch = decodeUtf8(in, moreMayCome);
  if (ch.kind == Kind::Incomplete) return kIncomplete;
  // A terminal in UTF-8 sends its 8-bit controls encoded, too.
  if (ch.valid && ch.ch == kCsi) return decodeCsi(in, 2, moreMayCome);
  if (ch.valid && ch.ch == kSs3) return decodeSs3(in, 2, moreMayCome);
  return keyOf(ch.length, ch.valid ? keyOfTyped(ch.ch) : keys::unknown);
}

PasteScan KeyDecoder::scanPaste(std::string_view in) const {
  std::size_t at = 0;
  while ((at = in.find_first_of("\033\233\302", at)) != std::string_view::npos) {
    for (const std::string_view end : kPasteEnds) {
      if (end[0] != '\033' && !eightBitControls_) continue;
      const std::string_view here = in.substr(at, end.size());
      if (here == end) return {at + end.size(), true};
      if (here.size() < end.size() && end.starts_with(here)) return {at, false};
    }
    ++at;
  }
  return {in.size(), false};
}

}  // namespace zarkoven::terminal_text
