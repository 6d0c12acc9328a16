// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/terminal_model.h"

#include <algorithm>
#include <cstdlib>

#include "platform/cp437.h"

namespace zarkoven::testing {
namespace {

// Splits at semicolons or colons and stores -1 for an empty field, so callers can tell an omitted
// parameter from an explicit 0. The loop runs while pos equals the size too, so "1;" gives {1, -1}
// and an empty string gives {-1}. The result therefore has at least one element, which is why
// csi() can read n[0] unchecked.
std::vector<int> numbers(std::string_view parameters) {
  std::vector<int> out;
  std::size_t pos = 0;
  while (pos <= parameters.size()) {
    const std::size_t end = std::min(parameters.find_first_of(";:", pos), parameters.size());
    const std::string_view field = parameters.substr(pos, end - pos);
    out.push_back(field.empty() ? -1 : std::atoi(std::string(field).c_str()));
    pos = end + 1;
  }
  return out;
}

std::string utf8Of(char32_t ch) {
  std::string out;
  appendUtf8(out, ch);
  return out;
}

}  // namespace

TerminalModel::TerminalModel(Options options)
    : options_(options),
      cells_(static_cast<std::size_t>(options.rows) * static_cast<std::size_t>(options.columns)) {}

// Row-major position: on 80 columns, row 1, column 5 is cell 85.
std::size_t TerminalModel::indexOf(int row, int column) const {
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(options_.columns) +
         static_cast<std::size_t>(column);
}

// The bounds check is on the flat index, so a place past the end of the grid throws
// std::out_of_range, while keeping the column below the width is up to the caller.
const TerminalModel::Cell& TerminalModel::at(int row, int column) const {
  return cells_.at(indexOf(row, column));
}

void TerminalModel::error(const std::string& what) {
  errors_.push_back(what + " at " + std::to_string(row_) + "," + std::to_string(column_));
}

// The character set, the pen, the cursor and a half-received UTF-8 character are members, so
// output may be split between calls in the middle of a character. An escape sequence must arrive
// whole within one call.
void TerminalModel::play(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
    const auto byte = static_cast<unsigned char>(bytes[pos]);
    // A byte that does not continue the pending character is reported, the pending bytes are
    // dropped, and the byte itself is still handled below.
    if (!utf8_.empty() && (byte & 0xC0) != 0x80) {
      error("a broken UTF-8 character");
      utf8_.clear();
    }
    if (byte == 0x1B) {
      // escape() returns the index of the last byte it consumed, and the loop's increment then
      // steps past it.
      pos = escape(bytes, pos);
    } else if (byte < 0x20 || byte == 0x7F) {
      // Tested before the UTF-8 branch, because the same byte means a different glyph while a
      // graphics set is in use.
      control(byte);
    } else if (shifted_ ? g1Graphics_ : g0Graphics_) {
      print(std::string("acs:") + static_cast<char>(byte));
    } else if (options_.latin1 || byte < 0x80) {
      // A Latin-1 byte equals its code point, so 0xE9 is stored as the two UTF-8 bytes of U+00E9
      // and cells hold UTF-8 in either mode.
      print(utf8Of(byte));
    } else {
      utf8_ += static_cast<char>(byte);
      const auto lead = static_cast<unsigned char>(utf8_[0]);
      // The lead byte tells the length: E2 94 80 is held until its third byte arrives, then
      // printed as one cell.
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (utf8_.size() == length) {
        print(utf8_);
        utf8_.clear();
      }
    }
  }
}

// Shared guard of the moves that start from the current place. After a refusal the caller must
// leave the cursor alone, so that one doubtful move yields one error and no invented position.
bool TerminalModel::relativeMoveAllowed(const char* what) {
  if (lost_) {
    error(std::string(what) + " from a place after the right margin, which no terminal agrees on");
    return false;
  }
  wrapPending_ = false;
  return true;
}

// Moves down without touching the column; returning to column 0 is left to the callers. On the
// last row the cursor stays and nothing scrolls.
void TerminalModel::lineFeed() {
  if (row_ == options_.rows - 1) {
    error("a line feed on the last row, which scrolls");
    return;
  }
  ++row_;
}

void TerminalModel::control(unsigned char byte) {
  switch (byte) {
    case '\b':
      if (!relativeMoveAllowed("a backspace")) return;
      if (column_ == 0) {
        error("a backspace in the first column");
        return;
      }
      --column_;
      return;
    case '\r':
      if (!relativeMoveAllowed("a carriage return")) return;
      if (options_.returnIsLineFeed) {
        lineFeed();
      } else {
        column_ = 0;
      }
      return;
    case '\n':
      if (!relativeMoveAllowed("a line feed")) return;
      lineFeed();
      if (options_.lineFeedReturns) column_ = 0;
      return;
    case 0x0E:
      shifted_ = true;
      return;
    case 0x0F:
      shifted_ = false;
      return;
    default:
      error("the control character " + std::to_string(byte));
  }
}

// Handles the sequence whose ESC is at `at` and returns the index of its last byte, or the size of
// the bytes when a control sequence has no final byte, which ends play()'s loop.
std::size_t TerminalModel::escape(std::string_view bytes, std::size_t at) {
  if (at + 1 >= bytes.size()) {
    error("an escape at the end of the bytes");
    return at;
  }
  const char next = bytes[at + 1];
  if (next == '[') {
    std::size_t end = at + 2;
    // Bytes 0x20 to 0x3F belong to the parameters, and the first one outside that range is the
    // final byte. For ESC [ 1 2 ; 5 H starting at 0, end stops at 6 and csi() gets "12;5" and 'H'.
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
           static_cast<unsigned char>(bytes[end]) < 0x40) {
      ++end;
    }
    if (end >= bytes.size()) {
      error("an unfinished control sequence");
      return bytes.size();
    }
    csi(bytes.substr(at + 2, end - at - 2), bytes[end]);
    return end;
  }
  if ((next == '(' || next == ')') && at + 2 < bytes.size()) {
    bool& set = next == '(' ? g0Graphics_ : g1Graphics_;
    if (bytes[at + 2] == '0') {
      set = true;
    } else if (bytes[at + 2] == 'B') {
      set = false;
    } else {
      error(std::string("the character set ") + bytes[at + 2]);
    }
    return at + 2;
  }
  // Keypad modes, the cursor saved and restored (around the full screen).
  if (next == '=' || next == '>' || next == '7' || next == '8') return at + 1;
  if (next == 'M') {
    if (!relativeMoveAllowed("a reverse index")) return at + 1;
    if (row_ == 0) {
      error("a reverse index on the first row, which scrolls");
    } else {
      --row_;
    }
    return at + 1;
  }
  error(std::string("the escape sequence ESC ") + next);
  return at + 1;
}

void TerminalModel::csi(std::string_view parameters, char final) {
  if (!parameters.empty() && (parameters[0] == '?' || parameters[0] == '>')) {
    // Modes set and reset, the console's cursor shape.
    if (final != 'h' && final != 'l' && final != 'c') {
      error("the private sequence " + std::string(parameters) + final);
    }
    return;
  }
  const std::vector<int> n = numbers(parameters);
  // An omitted count or coordinate means 1 for the moves. The erasures test n[0] itself, since
  // omitted means 0 there.
  const int first = n[0] < 0 ? 1 : n[0];
  // Takes a 0-based target. A step past an edge is reported and leaves the cursor in place, where
  // a real terminal would clamp it: from row 23 of 24, cud 1 is an error.
  const auto stepTo = [&](int row, int column, const char* what) {
    if (!relativeMoveAllowed(what)) return;
    if (row < 0 || row >= options_.rows || column < 0 || column >= options_.columns) {
      error(std::string(what) + " beyond the edge");
      return;
    }
    row_ = row;
    column_ = column;
  };
  switch (final) {
    case 'H': {
      const int row = first - 1;
      const int column = (n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1;
      if (row >= options_.rows || column >= options_.columns) error("cup beyond the edge");
      row_ = std::min(row, options_.rows - 1);
      column_ = std::min(column, options_.columns - 1);
      // Giving both row and column is what makes the place known again. 'G' and 'd' set one
      // coordinate and depend on the other, so they go through stepTo() and are refused while the
      // place is lost.
      lost_ = false;
      wrapPending_ = false;
      return;
    }
    case 'A':
      return stepTo(row_ - first, column_, "cuu");
    case 'B':
      return stepTo(row_ + first, column_, "cud");
    case 'C':
      return stepTo(row_, column_ + first, "cuf");
    case 'D':
      return stepTo(row_, column_ - first, "cub");
    case 'G':
      return stepTo(row_, first - 1, "hpa");
    case 'd':
      return stepTo(first - 1, column_, "vpa");
    case 'J':
      if (n[0] == 2) return erase(0, 0, options_.rows - 1, options_.columns - 1);
      if (n[0] <= 0) return erase(row_, column_, options_.rows - 1, options_.columns - 1);
      break;
    case 'K':
      if (n[0] <= 0) return erase(row_, column_, row_, options_.columns - 1);
      break;
    case 'm':
      return sgr(parameters);
    case 't':
      return;  // window operations
    default:
      break;
  }
  error("the control sequence CSI " + std::string(parameters) + final);
}

// Applies the attributes from left to right to the pen, which print() copies into cells; cells
// already written keep theirs. An empty list reads as 0 and resets the pen.
void TerminalModel::sgr(std::string_view parameters) {
  const std::vector<int> n = numbers(parameters);
  for (std::size_t i = 0; i < n.size(); ++i) {
    const int p = n[i] < 0 ? 0 : n[i];
    if (p == 0) {
      pen_ = Cell{};
    } else if (p == 1) {
      pen_.bold = true;
    } else if (p == 7) {
      pen_.reverse = true;
    } else if (p >= 30 && p <= 37) {
      pen_.fg = p - 30;
    } else if (p >= 40 && p <= 47) {
      pen_.bg = p - 40;
    } else if (p >= 90 && p <= 97) {
      // The bright colours follow the eight basic ones, so 90 becomes 8 and 97 becomes 15.
      pen_.fg = p - 90 + 8;
    } else if (p >= 100 && p <= 107) {
      pen_.bg = p - 100 + 8;
    } else if ((p == 38 || p == 48) && i + 2 < n.size() && n[i + 1] == 5) {
      (p == 38 ? pen_.fg : pen_.bg) = n[i + 2];
      // Skips the two arguments already used: in 38;5;196 the 5 and the 196 would otherwise be
      // taken for attributes of their own.
      i += 2;
    } else {
      error("the attribute " + std::to_string(p));
    }
  }
}

// Both ends are inclusive and run in reading order: the first row starts at fromColumn, the last
// stops at toColumn, and rows between are blanked whole. Of the pen, at most the background
// reaches the blanks. The cursor does not move.
void TerminalModel::erase(int fromRow, int fromColumn, int toRow, int toColumn) {
  Cell blank;
  if (options_.eraseInColour) blank.bg = pen_.bg;
  for (int row = fromRow; row <= toRow; ++row) {
    for (int column = row == fromRow ? fromColumn : 0;
         column <= (row == toRow ? toColumn : options_.columns - 1); ++column) {
      cells_[indexOf(row, column)] = blank;
    }
  }
}

void TerminalModel::print(const std::string& text) {
  if (lost_) {
    error("text written from a place after the right margin");
    return;
  }
  if (wrapPending_) {
    wrapPending_ = false;
    lineFeed();
    column_ = 0;
  }
  Cell cell = pen_;
  cell.text = text;
  cells_[indexOf(row_, column_)] = cell;
  if (column_ < options_.columns - 1) {
    ++column_;
    return;
  }
  // Where the cursor stands now differs from one terminal to the next (and
  // the last cell of the last row scrolls some of them): the display must
  // not rely on it.
  if (options_.autoMargin && !options_.deferredWrap && row_ == options_.rows - 1) {
    error("the last cell written on a terminal that wraps at once, which scrolls");
  }
  // The column stays at the last one, but until a cup further text and relative moves are reported
  // and ignored.
  lost_ = true;
}

}  // namespace zarkoven::testing
