// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace zarkoven {

// A terminal description as terminfo holds it, by the capabilities' short
// names: the strings as stored (padding included), the numbers and the flags.
// The tests and the fuzz target build one from terminfo source, without a
// database.
struct TerminalEntry {
  // The capabilities of capabilityTable() and the keys' strings of the
  // terminal named (TERM when null), read by terminfo.cpp; none when terminfo
  // cannot set that terminal up.
  static std::optional<TerminalEntry> read(const char* name = nullptr);

  std::map<std::string, std::string, std::less<>> strings;
  std::map<std::string, int, std::less<>> numbers;
  std::set<std::string, std::less<>> flags;
};

// What the terminal description says about the terminal, as the display needs
// it: the strings that set modes (padding removed, since they are written
// directly) and the ones that take numbers, formatted on demand.
struct TerminalCapabilities {
  // What the entry says, however it was obtained; none when the terminal
  // cannot position the cursor. A capability that the display would have to
  // fill in with anything but numbers counts as missing; a missing clear is
  // made of a move home and ed where the entry has them.
  static std::optional<TerminalCapabilities> from(const TerminalEntry& entry);

  std::string enterFullScreen, leaveFullScreen;  // smcup, rmcup
  std::string hideCursor, showCursor;            // civis, cnorm
  std::string keypadOn, keypadOff;               // smkx, rmkx
  std::string pasteOn, pasteOff;                 // BE, BD: bracketed paste
  std::string reset, bold, reverse, clear;       // sgr0, bold, rev, clear
  std::string home, clearToEnd;                  // home, ed: what clear is made of without it
  std::string cursorTo, foreground, background;  // cup, setaf, setab: formats
  std::string eraseLine, scrollForward;          // el, ind
  // The relative moves: a carriage return, one step each way, so many steps
  // each way, and to a column or a row of the cursor's own line or column.
  std::string carriageReturn;                                         // cr
  std::string cursorDown, cursorUp, cursorRight, cursorLeft;          // cud1, cuu1, cuf1, cub1
  std::string cursorDownBy, cursorUpBy, cursorRightBy, cursorLeftBy;  // cud, cuu, cuf, cub
  std::string cursorToColumn, cursorToRow;                            // hpa, vpa
  int colours = 0;
  // Direct colour: setaf and setab take the colour itself, red, green and blue
  // of this many bits each from the high end (0: they take a palette number).
  int rgbBits = 0;
  bool rgbFlag = false;         // RGB as a flag: direct colour, the bits left to the count
  bool autoMargin = false;      // am: writing the last column wraps
  bool wrapIsDeferred = false;  // xenl: ... only when the next character comes
  bool clearsInColour = false;  // bce: clear fills with the background colour
  // The alternate character set: the character the terminal draws each VT100
  // line-drawing letter with (acsc; 0 where it has none), the string that
  // makes the set available (enacs) and those that switch to it and back
  // (smacs, rmacs). No letters without both switches.
  std::array<char, 128> alternateChars{};
  std::string enableAlternate, enterAlternate, leaveAlternate;

  std::string moveTo(int row, int column) const;
  // One of the formats above that takes one number, filled in with it:
  // empty where the entry has no such capability.
  std::string filledIn(const std::string& format, int number) const;
  std::string setForeground(int colour) const;
  std::string setBackground(int colour) const;
};

// What is done to a capability on its way from the entry to its field.
enum class CapabilityKind {
  Mode,    // a string written as it stands: its padding removed
  Format,  // a string filled in with numbers: as a Mode, and missing unless
           // every parameter it refers to is used as a number
  Pairs,   // acsc: pairs of a line-drawing letter and the character drawn for it
  Number,  // 0 when absent
  Flag,
};

// One capability the display reads: its terminfo name, its kind and the field
// it fills. Adding a capability is a row of capabilityTable() and its field.
struct CapabilityRow {
  using Field =
      std::variant<std::string TerminalCapabilities::*, int TerminalCapabilities::*,
                   bool TerminalCapabilities::*, std::array<char, 128> TerminalCapabilities::*>;
  std::string_view name;
  CapabilityKind kind;
  Field field;
};
std::span<const CapabilityRow> capabilityTable();

// A parameterised terminfo string the display can fill in: every parameter it
// refers to is used as a number, never as a string (%s, %l), which the
// formatter would read from the integers passed to it.
bool takesOnlyNumbers(std::string_view format);

}  // namespace zarkoven
