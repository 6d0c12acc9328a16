// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string_view>

#include "platform/text_screen.h"

namespace zarkoven::raster {

// A window's or a page's screen before the game's: lines printed as a PC
// text console prints them, grey on black from the top row down, wrapped at
// 80 columns, the screen scrolling up a row when the cursor passes the last.
class BannerConsole {
 public:
  void printLine(std::string_view utf8);
  const TextScreen& screen() const { return screen_; }

 private:
  void newLine();

  TextScreen screen_;
  int row_ = 1;
  int column_ = 1;
};

}  // namespace zarkoven::raster
