#pragma once

#include <string_view>

#include "console/console.h"

namespace zarkoven {

// The message frame at rows 20-23, columns 29-50. A text row given with its
// frame ("│ OBRIGADO!          │") is printed as it stands; any other text is
// composed: "│ ", the text, a tab to column 50 and "│", which also blanks what
// a longer earlier text left behind.
struct MessageBox {
  static void show(Console& console, std::string_view row21, std::string_view row22);
  // A message the player acknowledges: shown, then the press-any-key wait.
  static void tell(Console& console, std::string_view row21, std::string_view row22);
  static void clear(Console& console);
};

// Overwrites rows `top` to `bottom` with `width` spaces from `column`, in the
// current colours.
void eraseArea(Console& console, int top, int bottom, int column, int width);

// The hero's frame at rows 19-23, columns 1-12, with her hit points.
void drawHeroBox(Console& console, float hp);

// Text mode 80 x 25 in grey on black, cleared: how the game leaves the console.
void restoreConsole(Console& console);

}  // namespace zarkoven
