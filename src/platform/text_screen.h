// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zarkoven {

// One character cell of the text screen: a code page 437 code with its colours
// (foreground 0-15, background 0-7), as the PC text modes store them.
struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The grid the game draws on: 25 rows of 80 (or, in the opening sequence, 40)
// cells. Rows and columns are 1-based, as in the game's layouts.
class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kMaxColumns = 80;

  explicit TextScreen(int columns = kMaxColumns);

  int columns() const { return columns_; }
  // Switches between the 80- and 40-column modes; the grid is cleared.
  void setColumns(int columns);
  void fill(Cell cell);
  // Moves every row up by one, as a text console scrolls, and fills the last
  // row with `blank`.
  void scrollUp(Cell blank);

  // Where the player's choice stands: the cursor glyph of the menu shown,
  // none on a screen without one. A terminal puts its own cursor there, so
  // that a screen reader or a braille display that follows it reads the
  // choice. Cleared with the grid.
  struct Focus {
    int row = 0;
    int column = 0;
    friend bool operator==(const Focus&, const Focus&) = default;
  };
  const std::optional<Focus>& focus() const { return focus_; }
  void setFocus(int row, int column);

  Cell& at(int row, int column);
  const Cell& at(int row, int column) const;
  bool contains(int row, int column) const;

  // One row as UTF-8 text with trailing blanks removed.
  std::string rowText(int row) const;
  // All rows joined by line feeds, trailing blank rows removed: the form the
  // tests compare with.
  std::string toText() const;

  friend bool operator==(const TextScreen&, const TextScreen&) = default;

 private:
  int columns_;
  std::array<Cell, kRows * kMaxColumns> cells_{};
  std::optional<Focus> focus_;
};

}  // namespace zarkoven
