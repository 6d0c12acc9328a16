/*
 * Prints UTF-8 text as CP437 cells on a text screen, wrapping long lines and scrolling when the
 * rows run out.
 */
#include "platform/window/banner_console.h"

#include "platform/cp437.h"

namespace zarkoven::window {

void BannerConsole::printLine(std::string_view utf8) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const int code = unicodeToCp437(nextUtf8(utf8, pos));
    // A code of zero or below becomes '?'.
    screen_.at(row_, column_) = Cell{static_cast<std::uint8_t>(code > 0 ? code : '?')};
    if (++column_ > TextScreen::kMaxColumns) newLine();
  }
  newLine();
}

void BannerConsole::newLine() {
  column_ = 1;
  if (row_ < TextScreen::kRows) {
    ++row_;
    return;
  }
  // Going downwards, each row is read before it is overwritten; row_ stays on the last row,
  // blanked below.
  for (int row = 1; row < TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kMaxColumns; ++column) {
      screen_.at(row, column) = screen_.at(row + 1, column);
    }
  }
  for (int column = 1; column <= TextScreen::kMaxColumns; ++column) {
    screen_.at(TextScreen::kRows, column) = Cell{};
  }
}

}  // namespace zarkoven::window
