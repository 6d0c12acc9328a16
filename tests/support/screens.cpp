// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/screens.h"

#include <cassert>

#include "platform/cp437.h"

namespace zarkoven::testing {

// Builds the screens that tests expect by writing UTF-8 text onto a grid of CP437 cells. The
// column moves on by one per decoded character, not per byte, so a three-byte frame character
// still fills one cell. The boxes go through rows() to put(), and a later write replaces an
// earlier one, which is why cursors are written after their box. Each character needs a CP437 code
// and a place on the grid, which put() asserts.
Picture& Picture::put(int row, int column, std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size(); ++column) {
    const int code = unicodeToCp437(nextUtf8(utf8, pos));
    assert(code >= 0 && grid_.contains(row, column));
    grid_.at(row, column).code = static_cast<std::uint8_t>(code);
  }
  return *this;
}

Picture& Picture::rows(int row, int column, std::initializer_list<std::string_view> texts) {
  for (std::string_view text : texts) put(row++, column, text);
  return *this;
}

Picture& Picture::blank(int top, int bottom, int column) {
  for (int row = top; row <= bottom; ++row) {
    // Both end columns count: from column 13 to 80 that is 68 spaces.
    put(row, column,
        std::string(static_cast<std::size_t>(TextScreen::kMaxColumns - column + 1), ' '));
  }
  return *this;
}

Picture& Picture::heroBox(int hp) {
  return rows(19, 1,
              {"┌──────────┐", "│   VYRA   │", "│          │", "│ HP  " + field(hp, 4) + " │",
               "└──────────┘"});
}

Picture& Picture::itemBox(int cursor, int kalvinars, int sorbels, int glavines) {
  // Left-aligned in three columns, unlike field(): 5 becomes "5" and two spaces. The number can
  // have three digits at most.
  auto count = [](int n) {
    std::string text = std::to_string(n);
    return text + std::string(3 - text.size(), ' ');
  };
  rows(3, 13,
       {"┌────────────────┐", "│  KALVINAR  x" + count(kalvinars) + "│",
        "│  SORBEL    x" + count(sorbels) + "│", "│  GLAVINE   x" + count(glavines) + "│",
        "└────────────────┘"});
  // The box starts at row 3, so cursor 1 marks row 4, the first item.
  return put(cursor + 3, 14, "►");
}

Picture& Picture::message(std::string_view row21, std::string_view row22) {
  return rows(20, 29, {"┌────────────────────┐", row21, row22, "└────────────────────┘"});
}

std::string field(int value, int width) {
  const std::string digits = std::to_string(value);
  // The text, with any minus sign, must fit in `width`, as the subtraction is unsigned. field(16,
  // 4) gives two spaces and 16.
  return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

Picture mainMenu(int cursor, int hp) {
  Picture picture;
  picture.rows(1, 1,
               {"┌──────────┐", "│  STATUS  │", "│          │", "│  LUTAR   │", "│          │",
                "│  SHOP    │", "│          │", "│  ITEM    │", "│          │", "│  SALVAR  │",
                "│          │", "│  ABRIR   │", "│          │", "│  SAIR    │", "└──────────┘"});
  // Entries stand on every second row: 1 is row 2 and 7 is row 14.
  picture.put(2 * cursor, 2, "►");
  return picture.heroBox(hp);
}

Picture battleScreen(std::string_view monster, int monsterHp, int heroHp, int cursor) {
  Picture picture;
  std::string name(monster);
  // Pads a short name and cuts a long one, so the box keeps its width.
  name.resize(9, ' ');
  picture.rows(1, 58,
               {"┌──────────┐┌─────────┐", "│ " + name + "││ HP " + field(monsterHp, 4) + " │",
                "└──────────┘└─────────┘"});
  if (cursor != 0) {
    picture.rows(1, 1,
                 {"┌──────────┐", "│  ATAQUE  │", "│          │", "│  ITEM    │", "│          │",
                  "│  FUGA    │", "└──────────┘"});
    picture.put(2 * cursor, 2, "►");
  }
  return picture.heroBox(heroHp);
}

}  // namespace zarkoven::testing
