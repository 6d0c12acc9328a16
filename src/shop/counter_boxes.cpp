// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/boxes.h"
#include "console/menu.h"
#include "console/narration.h"
#include "shop/counters.h"

namespace zarkoven {
namespace {

// Draws and runs the list that the shop's counters share, along with the money box and the
// messages that end a purchase attempt. A counter calls chooseFromCounter in a loop, and runMenu
// calls back into drawCounter with the current cursor. Charging the hero is left to the counter,
// which must do it before thankForPurchase.
constexpr std::string_view kQuestionEnd = "│ DESEJA ADQUIRIR ?  │";

}  // namespace

void drawCounter(Game& game, std::string_view question, std::span<const PriceRow> list,
                 int cursor) {
  Console& console = game.console;
  MessageBox::draw(console, question, kQuestionEnd);
  drawMoneyBox(console, game.hero.money);
  console.position(1, 39);
  console.printLine("┌─────────────────────────┐");
  int row = 2;
  for (const PriceRow& entry : list) {
    console.position(row++, 39);
    console.print("│  ");
    console.print(entry.name);
    // The tab lines up the prices whatever the length of the names.
    console.tab(59);
    console.printNumber(entry.price, 5);
    console.printLine(" │");
  }
  // The loop leaves row just below the last entry, so the border fits a list of any length: three
  // entries fill rows 2 to 4 and the border goes to row 5.
  console.position(row, 39);
  console.printLine("└─────────────────────────┘");
  drawMenuCursor(console, cursor + 1, 40);
}

MenuChoice chooseFromCounter(Game& game, std::string_view question, std::span<const PriceRow> list,
                             int& cursor, bool asking) {
  Console& console = game.console;
  return runMenu(
      console, cursor, static_cast<int>(list.size()), OnEscape::Leave, OnOtherKey::Redraw,
      [&] { drawCounter(game, question, list, cursor); },
      [&] { return narration::priced(list[cursor - 1].name, list[cursor - 1].price); },
      [&](const std::string& entry) {
        // When the question is told it interrupts and the entry queues behind it; otherwise the
        // entry itself interrupts.
        if (asking) {
          console.narrate(narration::message(question, kQuestionEnd), Narrator::Urgency::Interrupt);
        }
        console.narrate(entry, asking ? Narrator::Urgency::Queue : Narrator::Urgency::Interrupt);
        console.narrate(narration::money(game.hero.money), Narrator::Urgency::Queue);
      });
}

void drawMoneyBox(Console& console, float money) {
  console.position(1, 66);
  console.printLine("┌─────────────┐");
  console.position(2, 66);
  console.print("│ TVK ");
  console.printNumber(money, 7);
  console.tab(80);
  console.printLine("│");
  console.position(3, 66);
  console.printLine("└─────────────┘");
}

void refuseForLackOfMoney(Console& console) {
  MessageBox::showAndWait(console, "│ VOCE NAO TEM       │", "│ TALVEKS SUFICIENTE │");
}

void thankForPurchase(Game& game) {
  Console& console = game.console;
  // Redrawn before the tune and the wait, since the box still shows the amount before the
  // purchase.
  drawMoneyBox(console, game.hero.money);
  game.tune("T200O4L15EFGD");
  MessageBox::showAndWait(console, "│ OBRIGADO!          │", "│                    │");
}

}  // namespace zarkoven
