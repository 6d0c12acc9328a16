// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/capabilities.h"

#include <algorithm>
#include <bit>
#include <type_traits>

#include "platform/terminal/terminfo.h"

namespace zarkoven {
namespace {

using Caps = TerminalCapabilities;
using Kind = CapabilityKind;

// Turns a terminal description into the strings, numbers and flags the display draws with. The
// table ties a terminfo name to a kind and a member pointer; from() runs fill() over its rows,
// then settles what depends on several fields together. The formats kept there are filled in
// later, on demand, by moveTo(), filledIn() and the colour setters, all through format(). RGB has
// two rows because an entry may hold it as a number or as a flag.
constexpr CapabilityRow kCapabilities[] = {
    {"cup", Kind::Format, &Caps::cursorTo},
    {"setaf", Kind::Format, &Caps::foreground},
    {"setab", Kind::Format, &Caps::background},
    {"smcup", Kind::Mode, &Caps::enterFullScreen},
    {"rmcup", Kind::Mode, &Caps::leaveFullScreen},
    {"civis", Kind::Mode, &Caps::hideCursor},
    {"cnorm", Kind::Mode, &Caps::showCursor},
    {"smkx", Kind::Mode, &Caps::keypadOn},
    {"rmkx", Kind::Mode, &Caps::keypadOff},
    {"BE", Kind::Mode, &Caps::pasteOn},
    {"BD", Kind::Mode, &Caps::pasteOff},
    {"sgr0", Kind::Mode, &Caps::reset},
    {"bold", Kind::Mode, &Caps::bold},
    {"rev", Kind::Mode, &Caps::reverse},
    {"clear", Kind::Mode, &Caps::clear},
    {"home", Kind::Mode, &Caps::home},
    {"ed", Kind::Mode, &Caps::clearToEnd},
    {"el", Kind::Mode, &Caps::eraseLine},
    {"ind", Kind::Mode, &Caps::scrollForward},
    {"cr", Kind::Mode, &Caps::carriageReturn},
    {"cud1", Kind::Mode, &Caps::cursorDown},
    {"cuu1", Kind::Mode, &Caps::cursorUp},
    {"cuf1", Kind::Mode, &Caps::cursorRight},
    {"cub1", Kind::Mode, &Caps::cursorLeft},
    {"cud", Kind::Format, &Caps::cursorDownBy},
    {"cuu", Kind::Format, &Caps::cursorUpBy},
    {"cuf", Kind::Format, &Caps::cursorRightBy},
    {"cub", Kind::Format, &Caps::cursorLeftBy},
    {"hpa", Kind::Format, &Caps::cursorToColumn},
    {"vpa", Kind::Format, &Caps::cursorToRow},
    {"smacs", Kind::Mode, &Caps::enterAlternate},
    {"rmacs", Kind::Mode, &Caps::leaveAlternate},
    {"enacs", Kind::Mode, &Caps::enableAlternate},
    {"acsc", Kind::Pairs, &Caps::alternateChars},
    {"colors", Kind::Number, &Caps::colours},
    {"RGB", Kind::Number, &Caps::rgbBits},
    {"RGB", Kind::Flag, &Caps::rgbFlag},
    {"am", Kind::Flag, &Caps::autoMargin},
    {"xenl", Kind::Flag, &Caps::wrapIsDeferred},
    {"bce", Kind::Flag, &Caps::clearsInColour},
};

// Each kind fills a field of its own type.
constexpr bool fitsItsField(const CapabilityRow& row) {
  switch (row.kind) {
    case Kind::Mode:
    case Kind::Format:
      return std::holds_alternative<std::string Caps::*>(row.field);
    case Kind::Pairs:
      return std::holds_alternative<std::array<char, 128> Caps::*>(row.field);
    case Kind::Number:
      return std::holds_alternative<int Caps::*>(row.field);
    case Kind::Flag:
      return std::holds_alternative<bool Caps::*>(row.field);
  }
  return false;
}
// fill() branches on the field's type and asks the kind only to tell a Format from other strings,
// so a row whose two halves disagree must stop the build here.
static_assert(std::ranges::all_of(kCapabilities, fitsItsField));

// A terminfo string without its padding ("$<5>"), which is for the library's
// output routines and would show as text when written directly.
std::string withoutPadding(std::string_view value) {
  std::string out;
  for (std::size_t pos = 0; pos < value.size(); ++pos) {
    if (value.substr(pos, 2) == "$<") {
      // In "ab$<5>c" pos jumps from 2 to the '>' at 5 and the loop steps on to 'c', giving "abc".
      // A "$<" that is never closed stays as text.
      if (const std::size_t end = value.find('>', pos); end != value.npos) {
        pos = end;
        continue;
      }
    }
    out += value[pos];
  }
  return out;
}

std::string format(const std::string& capability, int a, int b = 0) {
  if (capability.empty()) return {};
  return withoutPadding(terminfo::fillIn(capability, a, b));
}

// The value of one row, processed as its kind says, put into its field.
void fill(Caps& caps, const CapabilityRow& row, const TerminalEntry& entry) {
  // An absent string and an empty one come out alike, so an empty field is the one sign of a
  // missing capability.
  const auto string = [&] {
    const auto found = entry.strings.find(row.name);
    return found == entry.strings.end() ? std::string() : withoutPadding(found->second);
  };
  std::visit(
      [&](auto field) {
        using Value = std::remove_reference_t<decltype(caps.*field)>;
        if constexpr (std::is_same_v<Value, std::string>) {
          std::string value = string();
          if (row.kind == Kind::Format && !takesOnlyNumbers(value)) value.clear();
          caps.*field = std::move(value);
        } else if constexpr (std::is_same_v<Value, int>) {
          const auto found = entry.numbers.find(row.name);
          // Negative numbers become 0, the same as absent, so later code need only compare with 0.
          caps.*field = found == entry.numbers.end() ? 0 : std::max(0, found->second);
        } else if constexpr (std::is_same_v<Value, bool>) {
          caps.*field = entry.flags.contains(row.name);
        } else {
          const std::string pairs = string();
          // A letter left without a partner at the end is ignored: "qxj" sets only q.
          for (std::size_t pos = 0; pos + 1 < pairs.size(); pos += 2) {
            const auto letter = static_cast<unsigned char>(pairs[pos]);
            // Bytes from 128 up have no slot in the array and are skipped; a letter given twice
            // keeps its last character.
            if (letter < (caps.*field).size()) (caps.*field)[letter] = pairs[pos + 1];
          }
        }
      },
      row.field);
}

}  // namespace

std::span<const CapabilityRow> capabilityTable() { return kCapabilities; }

bool takesOnlyNumbers(std::string_view format) {
  // Every '%' is looked at, not only those a parse would reach, so that no
  // reading of the format can find a string conversion this one missed.
  for (std::size_t pos = format.find('%'); pos != format.npos; pos = format.find('%', pos + 1)) {
    // Skips flags, width and precision to reach the conversion letter: "%-5s" stops at 's' and is
    // refused, "%p1%d" passes. "%%s" is refused as well, since its second '%' is examined on its
    // own.
    const std::size_t conversion = format.find_first_not_of(".# :-0123456789", pos + 1);
    if (conversion == format.npos) break;
    if (format[conversion] == 's' || format[conversion] == 'l') return false;
  }
  // A format with no '%' passes, the empty one included.
  return true;
}

std::optional<TerminalCapabilities> TerminalCapabilities::from(const TerminalEntry& entry) {
  TerminalCapabilities caps;
  for (const CapabilityRow& row : kCapabilities) fill(caps, row, entry);

  // What the table cannot say: how the capabilities depend on one another.
  if (caps.cursorTo.empty()) return std::nullopt;
  // Must follow the cup check, since moveTo(0, 0) stands in for a missing home.
  if (caps.clear.empty() && !caps.clearToEnd.empty()) {
    caps.clear = (caps.home.empty() ? caps.moveTo(0, 0) : caps.home) + caps.clearToEnd;
  }
  // With the letters zeroed too, the display's glyphFor() goes on to an ASCII likeness.
  if (caps.enterAlternate.empty() || caps.leaveAlternate.empty()) {
    caps.enterAlternate.clear();
    caps.leaveAlternate.clear();
    caps.enableAlternate.clear();
    caps.alternateChars = {};
  }
  // One colour format without the other counts as no colour, and the display then shows bright
  // text and backgrounds by bold and reverse.
  if (caps.foreground.empty() || caps.background.empty()) caps.colours = 0;
  // ncurses's RGB extension: as a number, the bits of each primary; as a flag
  // (or, without it, for 2^24 colours), a third of the bits the count takes.
  if (caps.colours == 0) {
    // The display tests rgbBits before colours, so a value left here would still select direct
    // colour.
    caps.rgbBits = 0;
  } else if (caps.rgbBits == 0 && (caps.rgbFlag || caps.colours >= 1 << 24)) {
    // 2^24 colours have a bit width of 25, so (25 - 1) / 3 gives 8 bits for each primary; 256
    // colours with the flag give 2.
    caps.rgbBits = (std::bit_width(static_cast<unsigned>(caps.colours)) - 1) / 3;
  }
  // Beyond 10 bits the colour would not fit the formatter's integer.
  if (caps.rgbBits > 10) caps.rgbBits = 0;
  return caps;
}

std::string TerminalCapabilities::moveTo(int row, int column) const {
  return format(cursorTo, row, column);
}
std::string TerminalCapabilities::filledIn(const std::string& capability, int number) const {
  return format(capability, number);
}
// The number is sent as given: a packed colour when rgbBits is set, otherwise a palette number
// already in ANSI order.
std::string TerminalCapabilities::setForeground(int colour) const {
  return format(foreground, colour);
}
std::string TerminalCapabilities::setBackground(int colour) const {
  return format(background, colour);
}

}  // namespace zarkoven
