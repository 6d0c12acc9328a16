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
  int cursor = 1;
  for (;;) {
    MessageBox::show(console, row21, row22);
    for (int i = 0; i < 4; ++i) {
      console.position(kTopRow + i, kColumn);
      console.printLine(kFrame[i]);
    }
    drawMenuCursor(console, kTopRow + cursor, kColumn + 1);
    switch (applyMenuKey(console.readKey(), cursor, 2)) {
      case MenuKey::Select:
        return cursor == 1;
      case MenuKey::Escape:
        return false;
      case MenuKey::Moved:
      case MenuKey::Other:
        break;
    }
  }
}

void eraseYesNoBox(Console& console) {
  for (int i = 0; i < 4; ++i) {
    console.position(kTopRow + i, kColumn);
    console.print("        ");
  }
}

}  // namespace zarkoven
