// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarkoven::testing {

// A small terminal of the ANSI kind (xterm, the Linux console, screen, a
// VT100) that the display's bytes are played into, so that a test can read
// back what each cell shows and where the cursor stands. It is strict where a
// real terminal differs from another or from itself: a move that relies on
// the cursor's place after the right margin, a step past an edge, a line feed
// that would scroll, a sequence it does not know, each is an error.
class TerminalModel {
 public:
  struct Options {
    int rows = 24;
    int columns = 80;
    bool autoMargin = true;         // am
    bool deferredWrap = true;       // xenl
    bool eraseInColour = true;      // bce
    bool lineFeedReturns = true;    // the kernel's ONLCR: a line feed arrives as CR LF
    bool returnIsLineFeed = false;  // its OCRNL: a carriage return arrives as a line feed
    bool latin1 = false;            // the bytes are ISO-8859-1 text, not UTF-8
  };

  struct Cell {
    std::string text = " ";  // UTF-8, or "acs:" and the byte drawn in the alternate set
    int fg = -1;             // -1: the terminal's default colour
    int bg = -1;
    bool bold = false;
    bool reverse = false;
  };

  explicit TerminalModel(Options options);

  void play(std::string_view bytes);

  const Cell& at(int row, int column) const;  // 0-based
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  // False once a character went into the last column, until an absolute move.
  bool cursorKnown() const { return !lost_; }
  // What went wrong, each as one line; empty while all is well.
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  std::size_t indexOf(int row, int column) const;
  void error(const std::string& what);
  void control(unsigned char byte);
  std::size_t escape(std::string_view bytes, std::size_t at);
  void csi(std::string_view parameters, char final);
  void sgr(std::string_view parameters);
  void print(const std::string& text);
  bool relativeMoveAllowed(const char* what);
  void lineFeed();
  void erase(int fromRow, int fromColumn, int toRow, int toColumn);

  Options options_;
  std::vector<Cell> cells_;
  int row_ = 0;
  int column_ = 0;
  bool lost_ = true;  // the place is unknown until the first absolute move
  bool wrapPending_ = false;
  Cell pen_;
  bool g0Graphics_ = false;
  bool g1Graphics_ = false;
  bool shifted_ = false;  // SO: the G1 set in use
  std::string utf8_;      // a character's bytes so far
  std::vector<std::string> errors_;
};

}  // namespace zarkoven::testing
