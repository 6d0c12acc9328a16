// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Expected screens built from the boxes they show, so that a test states only
// what differs from the usual picture. The texts are the game's own, written
// out here, not taken from the code under test.

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/text_screen.h"

namespace zarkoven::testing {

class Picture {
 public:
  // Writes the text from the place, over what stands there.
  Picture& put(int row, int column, std::string_view utf8);
  // One text per row, from the place downwards.
  Picture& rows(int row, int column, std::initializer_list<std::string_view> texts);
  // Blanks columns `column` to 80 of the rows.
  Picture& blank(int top, int bottom, int column = 1);
  Picture& heroBox(int hp);
  // The item menu's box at rows 3-7 from column 13.
  Picture& itemBox(int cursor, int kalvinars, int sorbels, int glavines);
  // The message frame at rows 20-23 with two whole text rows.
  Picture& message(std::string_view row21, std::string_view row22);
  // As the tests read a screen: TextScreen::toText().
  std::string text() const { return grid_.toText(); }

 private:
  TextScreen grid_;
};

// A screen literal written from its own line: the first line feed is dropped.
inline std::string lines(const char* text) { return std::string(text + 1); }

// A whole number right-aligned in `width` columns.
std::string field(int value, int width);

// The main menu with its cursor on entry `cursor` (1 STATUS to 7 SAIR).
Picture mainMenu(int cursor = 1, int hp = 16);

// The battle screen. With a cursor of 0 the command box has been erased, as
// it is during a turn.
Picture battleScreen(std::string_view monster, int monsterHp, int heroHp, int cursor = 1);

}  // namespace zarkoven::testing
