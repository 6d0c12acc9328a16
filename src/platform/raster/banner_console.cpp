// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/raster/banner_console.h"

#include "platform/cp437.h"

namespace zarkoven::raster {

// Prints UTF-8 text as code page 437 cells, with '?' where the conversion gives no positive code.
// newLine moves down a row, or scrolls and stays on the last one.
void BannerConsole::printLine(std::string_view utf8) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const int code = unicodeToCp437(nextUtf8(utf8, pos));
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
  screen_.scrollUp(Cell{});
}

}  // namespace zarkoven::raster
