// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/boxes.h"

#include <cassert>
#include <string>
#include <utility>

#include "console/narration.h"

namespace zarkoven {
namespace {

constexpr int kLeft = 29;
constexpr int kRightBorder = 50;
// 50 - 29 - 2 = 19 columns, 31 to 49: the left border and the space after it take 29 and 30.
constexpr int kTextColumns = kRightBorder - kLeft - 2;

// Counts characters, not bytes, by skipping the UTF-8 continuation bytes (binary 10xxxxxx): "│"
// has three bytes and "Ç" two, yet each counts as 1. This takes every character to be one column
// wide.
int columnsOf(std::string_view utf8) {
  int columns = 0;
  for (const char ch : utf8) columns += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return columns;
}

}  // namespace

MessageRow::MessageRow(std::string_view framed) : text_(framed), composed_(false) {
  assert(columnsOf(framed) == kRightBorder - kLeft + 1 && framed.starts_with("│") &&
         framed.ends_with("│"));
}

MessageRow MessageRow::composed(std::string text) {
  // A text of 19 columns ends right at the border's column 50. One of 20 would leave the position
  // at 51, and the tab in draw would put the border on the next row.
  assert(columnsOf(text) <= kTextColumns);
  return MessageRow(std::move(text), true);
}

void MessageRow::draw(Console& console, int row) const {
  console.position(row, kLeft);
  // A fixed row carries its own borders, so it is printed as it stands.
  if (!composed_) {
    console.printLine(text_);
    return;
  }
  console.print("│ ");
  console.print(text_);
  console.tab(kRightBorder);
  console.printLine("│");
}

std::string MessageRow::text() const { return narration::unframed(text_); }

void MessageBox::show(Console& console, const MessageRow& row21, const MessageRow& row22) {
  draw(console, row21, row22);
  // Queued, so a message waits for what is still being told, such as the line of the blow before
  // it.
  console.narrate(narration::message(row21.text(), row22.text()), Narrator::Urgency::Queue);
}

void MessageBox::draw(Console& console, const MessageRow& row21, const MessageRow& row22) {
  console.position(20, kLeft);
  console.printLine("┌────────────────────┐");
  row21.draw(console, 21);
  row22.draw(console, 22);
  console.position(23, kLeft);
  console.printLine("└────────────────────┘");
}

void MessageBox::showAndWait(Console& console, const MessageRow& row21, const MessageRow& row22) {
  // The text is drawn and told before the wait, which throws away earlier keys, so typing ahead
  // does not skip a message.
  show(console, row21, row22);
  console.waitForKey();
}

void MessageBox::clear(Console& console) {
  eraseArea(console, 20, 23, kLeft, kRightBorder - kLeft + 1);
}

void eraseArea(Console& console, int top, int bottom, int column, int width) {
  const std::string blanks(static_cast<std::size_t>(width), ' ');
  for (int row = top; row <= bottom; ++row) {
    console.position(row, column);
    // Uses print, not printLine, as a line break after row 25 would scroll the whole screen.
    console.print(blanks);
  }
}

void drawHeroBox(Console& console, float hp) {
  // Only the first row needs a position: each printLine returns to column 1, which is the box's
  // left edge.
  console.position(19, 1);
  console.printLine("┌──────────┐");
  console.printLine("│   VYRA   │");
  console.printLine("│          │");
  console.print("│ HP  ");
  // Four columns for the number complete the row: 6 before it and 2 after it make the frame's 12.
  console.printNumber(hp, 4);
  console.printLine(" │");
  console.printLine("└──────────┘");
}

void tellHeroBox(Console& console, float hp) {
  console.narrate(narration::hitPoints("VYRA", hp), Narrator::Urgency::Queue);
}

void restoreConsole(Console& console) {
  // The colours are set first because setTextMode clears the screen in the current ones.
  console.setColor(7, 0);
  console.setTextMode(80);
}

}  // namespace zarkoven
