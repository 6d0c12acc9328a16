#pragma once

#include <string>

#include "console/console.h"

namespace zarkoven {

// The one menu convention: Up and Down move the cursor with wrap-around,
// Enter or Space select, Escape leaves where a menu allows it.
enum class MenuKey { Moved, Select, Escape, Other };

// Applies a key to a 1-based cursor over `entries` entries.
MenuKey applyMenuKey(const std::string& key, int& cursor, int entries);

// The cursor glyph "►" at the given place.
void drawMenuCursor(Console& console, int row, int column);

}  // namespace zarkoven
