// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/console.h"

#include "console/numbers.h"
#include "platform/cp437.h"

namespace zarkoven {

Console::Console(Platform& platform) : platform_(platform) {}

void Console::setTextMode(int columns) {
  screen_.setColumns(columns);
  clearScreen();
}

void Console::setColor(int foreground) { fg_ = foreground & 15; }

void Console::setColor(int foreground, int background) {
  fg_ = foreground & 15;
  bg_ = background & 7;
}

void Console::position(int row, int column) {
  row_ = row;
  column_ = column;
}

void Console::newLine() {
  column_ = 1;
  if (row_ < TextScreen::kRows) {
    ++row_;
    return;
  }
  // Past the last row the screen scrolls, as the text console does.
  screen_.scrollUp(Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)});
}

void Console::put(char32_t ch) {
  // A character written in the last column leaves the position just past the
  // row; the next character (not a line break) starts the following row.
  if (column_ > screen_.columns()) newLine();
  const int code = unicodeToCp437(ch);
  if (screen_.contains(row_, column_)) {
    screen_.at(row_, column_) =
        Cell{static_cast<std::uint8_t>(code < 0 ? '?' : code), static_cast<std::uint8_t>(fg_),
             static_cast<std::uint8_t>(bg_)};
  }
  ++column_;
}

void Console::print(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) put(nextUtf8(text, pos));
}

void Console::printLine(std::string_view text) {
  print(text);
  newLine();
}

void Console::tab(int column) {
  if (column_ > column) {
    newLine();
  }
  while (column_ < column) put(U' ');
}

void Console::printNumber(float value, int width) { print(numberField(value, width)); }

void Console::narrate(std::string_view line, Narrator::Urgency urgency) {
  if (!keySinceLine_) urgency = Narrator::Urgency::Queue;
  keySinceLine_ = false;
  platform_.narrator.narrate(line, urgency);
}

void Console::clearScreen() {
  screen_.fill(Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)});
  position(1, 1);
}

}  // namespace zarkoven
