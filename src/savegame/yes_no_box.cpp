// SPDX-License-Identifier: GPL-2.0-or-later
#include "savegame/yes_no_box.h"

#include "console/boxes.h"
#include "console/menu.h"

namespace zarkoven {
namespace {

constexpr int kTopRow = 16;
constexpr int kColumn = 51;
constexpr const char* kFrame[] = {"┌──────┐", "│  SIM │", "│  NAO │", "└──────┘"};

}  // namespace

bool askYesNo(Console& console, std::string_view row21, std::string_view row22) {
  // The cursor counts from 1 and doubles as the row offset into the box: 1 puts it on row 17
  // beside SIM, 2 on row 18 beside NAO.
  int cursor = 1;
  const auto draw = [&] {
    MessageBox::show(console, row21, row22);
    for (int i = 0; i < 4; ++i) {
      console.position(kTopRow + i, kColumn);
      console.printLine(kFrame[i]);
    }
    drawMenuCursor(console, kTopRow + cursor, kColumn + 1);
  };
  // Any other key draws the question again.
  return runMenu(console, cursor, 2, OnEscape::Leave, OnOtherKey::Redraw, draw) ==
             MenuChoice::Selected &&
         cursor == 1;
}

// Clears rows 16 to 19, columns 51 to 58, as each row of kFrame is 8 cells wide. The question in
// the MessageBox is not touched.
void eraseYesNoBox(Console& console) { eraseArea(console, kTopRow, kTopRow + 3, kColumn, 8); }

}  // namespace zarkoven
