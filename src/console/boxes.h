// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace zarkoven {

// One text row of the message frame, in one of two forms. A fixed row is the
// whole row with its frame, 22 columns, as the game's texts are written
// ("│ OBRIGADO!          │"). A composed row is "│ ", a text of at most 19
// columns, a tab to column 50 and "│", which also blanks what a longer earlier
// text left behind.
class MessageRow {
 public:
  // A fixed row.
  MessageRow(const char* framed) : MessageRow(std::string_view(framed)) {}
  MessageRow(std::string_view framed);

  static MessageRow composed(std::string text);

  void draw(Console& console, int row) const;
  // The row's text without its frame and padding.
  std::string text() const;

 private:
  MessageRow(std::string text, bool isComposed) : text_(std::move(text)), composed_(isComposed) {}

  std::string text_;
  bool composed_;
};

// The message frame at rows 20-23, columns 29-50.
struct MessageBox {
  // A message: drawn, and its two rows told as one line, heard whole.
  static void show(Console& console, const MessageRow& row21, const MessageRow& row22);
  // Drawn only: the box of a menu, which tells its text when it opens rather
  // than at every redraw.
  static void draw(Console& console, const MessageRow& row21, const MessageRow& row22);
  // A message the player acknowledges: shown, then the press-any-key wait.
  static void showAndWait(Console& console, const MessageRow& row21, const MessageRow& row22);
  static void clear(Console& console);
};

// Overwrites rows `top` to `bottom` with `width` spaces from `column`, in the
// current colours.
void eraseArea(Console& console, int top, int bottom, int column, int width);

// The hero's frame at rows 19-23, columns 1-12, with her hit points.
void drawHeroBox(Console& console, float hp);
// What the HeroBox shows, told after what is being told.
void tellHeroBox(Console& console, float hp);

// Text mode 80 x 25 in grey on black, cleared: how the game leaves the console.
void restoreConsole(Console& console);

}  // namespace zarkoven
