// SPDX-License-Identifier: GPL-2.0-or-later
#include "savegame/yes_no_box.h"

#include "console/boxes.h"
#include "console/menu.h"
#include "console/narration.h"

namespace zarkoven {
namespace {

// Asks a question through a two-entry menu drawn beside the message box. The drawing, the spoken
// answer and the returned result all follow one cursor, which runMenu moves by reference. The box
// stays on the screen after the answer, so a caller that wants it gone calls eraseYesNoBox.
constexpr int kTopRow = 16;
constexpr int kColumn = 51;
constexpr const char* kFrame[] = {"┌──────┐", "│  SIM │", "│  NAO │", "└──────┘"};

}  // namespace

bool askYesNo(Console& console, std::string_view row21, std::string_view row22) {
  int cursor = 1;
  const auto draw = [&] {
    MessageBox::draw(console, row21, row22);
    for (int i = 0; i < 4; ++i) {
      console.position(kTopRow + i, kColumn);
      console.printLine(kFrame[i]);
    }
    drawMenuCursor(console, kTopRow + cursor, kColumn + 1);
  };
  // The cursor indexes the frame directly because row 0 is the border: 1 is SIM, 2 is NAO.
  const auto answer = [&] { return narration::unframed(kFrame[cursor]); };
  // Any other key draws the question again.
  const MenuChoice choice =
      runMenu(console, cursor, 2, OnEscape::Leave, OnOtherKey::Redraw, draw, answer,
              [&](const std::string& entry) {
                console.narrate(narration::message(row21, row22), Narrator::Urgency::Interrupt);
                console.narrate(entry, Narrator::Urgency::Queue);
              });
  if (choice == MenuChoice::Left) return false;
  console.narrate(answer(), Narrator::Urgency::Interrupt);
  return cursor == 1;
}

void eraseYesNoBox(Console& console) { eraseArea(console, kTopRow, kTopRow + 3, kColumn, 8); }

}  // namespace zarkoven
