// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/text_screen.h"

#include <cassert>

#include "platform/cp437.h"

namespace zarkoven {

// Cells sit in one fixed array with a row stride of kMaxColumns at either width, so changing the
// width only changes which columns contains() admits; scrolling and the text forms reach cells
// through at(), whose bounds check is an assert.
TextScreen::TextScreen(int columns) : columns_(columns) { fill(Cell{}); }

void TextScreen::setColumns(int columns) {
  assert(columns == 40 || columns == kMaxColumns);
  columns_ = columns;
  fill(Cell{});
}

void TextScreen::fill(Cell cell) {
  // Cells beyond columns_ are filled too, because the defaulted == compares the whole array.
  cells_.fill(cell);
  focus_.reset();
}

void TextScreen::setFocus(int row, int column) {
  assert(contains(row, column));
  focus_ = Focus{row, column};
}

void TextScreen::scrollUp(Cell blank) {
  // Top to bottom, so each row is copied before it is overwritten; the focus stays where it was.
  for (int row = 1; row < kRows; ++row) {
    for (int column = 1; column <= columns_; ++column) at(row, column) = at(row + 1, column);
  }
  for (int column = 1; column <= columns_; ++column) at(kRows, column) = blank;
}

bool TextScreen::contains(int row, int column) const {
  return row >= 1 && row <= kRows && column >= 1 && column <= columns_;
}

Cell& TextScreen::at(int row, int column) {
  assert(contains(row, column));
  // Row 2, column 1 is index 80, even with 40 columns.
  return cells_[(row - 1) * kMaxColumns + (column - 1)];
}

const Cell& TextScreen::at(int row, int column) const {
  assert(contains(row, column));
  return cells_[(row - 1) * kMaxColumns + (column - 1)];
}

std::string TextScreen::rowText(int row) const {
  // Code 0 trims like a space, whatever its colours.
  int last = columns_;
  while (last >= 1 && (at(row, last).code == ' ' || at(row, last).code == 0)) --last;
  std::string text;
  for (int c = 1; c <= last; ++c) appendUtf8(text, cp437ToUnicode(at(row, c).code));
  return text;
}

std::string TextScreen::toText() const {
  // Blank rows above the last text remain as empty lines; a blank grid gives an empty string.
  int lastRow = kRows;
  while (lastRow >= 1 && rowText(lastRow).empty()) --lastRow;
  std::string text;
  for (int r = 1; r <= lastRow; ++r) {
    text += rowText(r);
    text += '\n';
  }
  return text;
}

}  // namespace zarkoven
