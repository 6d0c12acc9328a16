// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/capabilities.h"

#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

namespace zarkoven {
namespace {

constexpr const char* kStringNames[] = {
    "cup",   "smcup", "rmcup", "civis", "cnorm", "smkx", "rmkx",  "sgr0",  "bold",  "rev", "clear",
    "setaf", "setab", "home",  "ed",    "el",    "acsc", "smacs", "rmacs", "enacs", "BE",  "BD"};
constexpr const char* kNumberNames[] = {"colors", "RGB"};
constexpr const char* kFlagNames[] = {"am", "xenl", "bce", "RGB"};

// A terminfo string without its padding ("$<5>"), which is for the library's
// output routines and would show as text when written directly.
std::string withoutPadding(std::string_view value) {
  std::string out;
  for (std::size_t pos = 0; pos < value.size(); ++pos) {
    if (value.substr(pos, 2) == "$<") {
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
  // All nine parameters, so that a format naming %p9 reads a zero rather than
  // whatever follows the two that matter.
  const char* out = tiparm(capability.c_str(), a, b, 0, 0, 0, 0, 0, 0, 0);
  return out ? withoutPadding(out) : std::string();
}

}  // namespace

bool takesOnlyNumbers(std::string_view format) {
  // Every '%' is looked at, not only those a parse would reach, so that no
  // reading of the format can find a string conversion this one missed.
  for (std::size_t pos = format.find('%'); pos != format.npos; pos = format.find('%', pos + 1)) {
    const std::size_t conversion = format.find_first_not_of(".# :-0123456789", pos + 1);
    if (conversion == format.npos) break;
    if (format[conversion] == 's' || format[conversion] == 'l') return false;
  }
  return true;
}

std::optional<TerminalEntry> TerminalEntry::read(const char* name) {
  int error = 0;
  if (setupterm(name, STDOUT_FILENO, &error) != 0) {
    // A refused entry (a hardcopy one, say) may still have been loaded.
    if (cur_term) del_curterm(cur_term);
    return std::nullopt;
  }
  TerminalEntry entry;
  const auto readString = [&entry](const std::string& capability) {
    const char* value = tigetstr(capability.c_str());
    // terminfo answers (char*) -1 for a name that is not a string capability.
    if (value && reinterpret_cast<std::intptr_t>(value) != -1) entry.strings[capability] = value;
  };
  for (const char* capability : kStringNames) readString(capability);
  for (const terminal_text::KeyCapability& key : terminal_text::keyCapabilities()) {
    readString(std::string(key.name));
  }
  for (const char* capability : kNumberNames) {
    if (const int value = tigetnum(capability); value >= 0) entry.numbers[capability] = value;
  }
  for (const char* capability : kFlagNames) {
    if (tigetflag(capability) > 0) entry.flags.insert(capability);
  }
  del_curterm(cur_term);
  return entry;
}

std::optional<TerminalCapabilities> TerminalCapabilities::from(const TerminalEntry& entry) {
  const auto string = [&entry](std::string_view name) {
    const auto found = entry.strings.find(name);
    return found == entry.strings.end() ? std::string() : withoutPadding(found->second);
  };
  const auto numbers = [&string](std::string_view name) {
    std::string value = string(name);
    return takesOnlyNumbers(value) ? value : std::string();
  };
  const auto number = [&entry](std::string_view name) {
    const auto found = entry.numbers.find(name);
    return found == entry.numbers.end() ? -1 : found->second;
  };
  const auto flag = [&entry](std::string_view name) { return entry.flags.contains(name); };

  TerminalCapabilities caps;
  caps.cursorTo = numbers("cup");
  if (caps.cursorTo.empty()) return std::nullopt;
  caps.foreground = numbers("setaf");
  caps.background = numbers("setab");
  caps.enterFullScreen = string("smcup");
  caps.leaveFullScreen = string("rmcup");
  caps.hideCursor = string("civis");
  caps.showCursor = string("cnorm");
  caps.keypadOn = string("smkx");
  caps.keypadOff = string("rmkx");
  caps.pasteOn = string("BE");
  caps.pasteOff = string("BD");
  caps.reset = string("sgr0");
  caps.bold = string("bold");
  caps.reverse = string("rev");
  caps.clear = string("clear");
  if (caps.clear.empty() && !string("ed").empty()) {
    const std::string home = string("home");
    caps.clear = (home.empty() ? caps.moveTo(0, 0) : home) + string("ed");
  }
  caps.eraseLine = string("el");
  caps.enterAlternate = string("smacs");
  caps.leaveAlternate = string("rmacs");
  if (!caps.enterAlternate.empty() && !caps.leaveAlternate.empty()) {
    caps.enableAlternate = string("enacs");
    const std::string pairs = string("acsc");
    for (std::size_t pos = 0; pos + 1 < pairs.size(); pos += 2) {
      const auto letter = static_cast<unsigned char>(pairs[pos]);
      if (letter < caps.alternateChars.size()) caps.alternateChars[letter] = pairs[pos + 1];
    }
  } else {
    caps.enterAlternate.clear();
    caps.leaveAlternate.clear();
  }
  caps.colours = std::max(0, number("colors"));
  caps.autoMargin = flag("am");
  caps.wrapIsDeferred = flag("xenl");
  caps.clearsInColour = flag("bce");
  if (caps.foreground.empty() || caps.background.empty()) caps.colours = 0;
  // ncurses's RGB extension: as a number, the bits of each primary; as a flag
  // (or, without it, for 2^24 colours), a third of the bits the count takes.
  if (caps.colours > 0) {
    if (number("RGB") > 0) {
      caps.rgbBits = number("RGB");
    } else if (flag("RGB") || caps.colours >= 1 << 24) {
      caps.rgbBits = (std::bit_width(static_cast<unsigned>(caps.colours)) - 1) / 3;
    }
    // Beyond 10 bits the colour would not fit the formatter's integer.
    if (caps.rgbBits > 10) caps.rgbBits = 0;
  }
  return caps;
}

std::string TerminalCapabilities::moveTo(int row, int column) const {
  return format(cursorTo, row, column);
}
std::string TerminalCapabilities::setForeground(int colour) const {
  return format(foreground, colour);
}
std::string TerminalCapabilities::setBackground(int colour) const {
  return format(background, colour);
}

}  // namespace zarkoven
