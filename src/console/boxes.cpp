#include "console/boxes.h"

#include <string>

namespace zarkoven {
namespace {

void messageRow(Console& console, int row, std::string_view text) {
  console.position(row, 29);
  if (text.starts_with("│")) {
    console.printLine(text);
    return;
  }
  console.print("│ ");
  console.print(text);
  console.tab(50);
  console.printLine("│");
}

}  // namespace

void MessageBox::show(Console& console, std::string_view row21, std::string_view row22) {
  console.position(20, 29);
  console.printLine("┌────────────────────┐");
  messageRow(console, 21, row21);
  messageRow(console, 22, row22);
  console.position(23, 29);
  console.printLine("└────────────────────┘");
}

void MessageBox::tell(Console& console, std::string_view row21, std::string_view row22) {
  show(console, row21, row22);
  console.waitForKey();
}

void MessageBox::clear(Console& console) { eraseArea(console, 20, 23, 29, 22); }

void eraseArea(Console& console, int top, int bottom, int column, int width) {
  const std::string blanks(static_cast<std::size_t>(width), ' ');
  for (int row = top; row <= bottom; ++row) {
    console.position(row, column);
    console.print(blanks);
  }
}

void drawHeroBox(Console& console, float hp) {
  console.position(19, 1);
  console.printLine("┌──────────┐");
  console.printLine("│   VYRA   │");
  console.printLine("│          │");
  console.print("│ HP  ");
  console.printNumber(hp, 4);
  console.printLine(" │");
  console.printLine("└──────────┘");
}

void restoreConsole(Console& console) {
  console.setColor(7, 0);
  console.setTextMode(80);
}

}  // namespace zarkoven
