// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/menu.h"

#include "platform/platform.h"

namespace zarkoven {

// The cursor runs from 1 to `entries` and wraps round: with three entries, up from 1 gives 3 and
// down from 3 gives 1. Other keys leave it as it is.
MenuKey applyMenuKey(const std::string& key, int& cursor, int entries) {
  if (key == keys::up) {
    cursor = cursor - 1 == 0 ? entries : cursor - 1;
    return MenuKey::Moved;
  }
  if (key == keys::down) {
    cursor = cursor + 1 > entries ? 1 : cursor + 1;
    return MenuKey::Moved;
  }
  if (key == keys::enter || key == keys::space) return MenuKey::Select;
  if (key == keys::escape) return MenuKey::Escape;
  return MenuKey::Other;
}

// Does not erase the previous mark; the caller redraws its rows first, as drawItemBox does.
void drawMenuCursor(Console& console, int row, int column) {
  console.position(row, column);
  console.print("►");
  console.screen().setFocus(row, column);
}

}  // namespace zarkoven
