// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "console/console.h"
#include "console/narration.h"

namespace zarkoven {

// The one menu convention: Up and Down move the cursor with wrap-around,
// Enter or Space select, Escape leaves where a menu allows it.
enum class MenuKey { Moved, Select, Escape, Other };

// Applies a key to a 1-based cursor over `entries` entries.
MenuKey applyMenuKey(const std::string& key, int& cursor, int entries);

// The cursor glyph "►" at the given place, the screen's focus from then on.
void drawMenuCursor(Console& console, int row, int column);

// What a menu does with Escape and with the keys that mean nothing to it.
// An ignored key is read past without drawing anything.
enum class OnEscape { Ignore, Leave };
enum class OnOtherKey { Ignore, Redraw };
enum class MenuChoice { Selected, Left };

// The menu's loop: draws it, then reads keys, drawing it again after each
// move of the cursor, until Enter or Space selects the entry under the cursor
// or Escape leaves. It tells as it goes: `entry()` is the text of the entry
// under the cursor ("LUTAR", "FACA, 34 TALVEKS"), told with its place after
// each move; `opening(line)` tells what the menu shows when it comes, given
// the line of the entry under the cursor to tell among the rest.
template <typename Draw, typename Entry, typename Opening>
MenuChoice runMenu(Console& console, int& cursor, int entries, OnEscape onEscape,
                   OnOtherKey onOtherKey, Draw&& draw, Entry&& entry, Opening&& opening) {
  draw();
  opening(narration::menuEntry(entry(), cursor, entries));
  for (;;) {
    switch (applyMenuKey(console.readKey(), cursor, entries)) {
      case MenuKey::Select:
        return MenuChoice::Selected;
      case MenuKey::Moved:
        draw();
        console.narrate(narration::menuEntry(entry(), cursor, entries),
                        Narrator::Urgency::Interrupt);
        break;
      case MenuKey::Escape:
        if (onEscape == OnEscape::Leave) return MenuChoice::Left;
        [[fallthrough]];
      case MenuKey::Other:
        if (onOtherKey == OnOtherKey::Redraw) draw();
        break;
    }
  }
}

}  // namespace zarkoven
