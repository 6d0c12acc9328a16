// SPDX-License-Identifier: GPL-2.0-or-later
#include "shop/shop.h"

#include "console/boxes.h"
#include "console/menu.h"
#include "console/narration.h"
#include "shop/counters.h"

namespace zarkoven {
namespace {

constexpr int kCounters = 4;

constexpr const char* kCounterBox[] = {"┌─────────────┐", "│  ARMAS      │", "│  ARMADURAS  │",
                                       "│  ESCUDOS    │", "│  ALIMENTOS  │", "└─────────────┘"};

constexpr std::string_view kGreeting[] = {"│ BEM VINDO AO SHOP. │", "│ O QUE DESEJA ?     │"};

void drawShopMenu(Console& console, int cursor) {
  console.clearScreen();
  MessageBox::draw(console, kGreeting[0], kGreeting[1]);
  console.position(9, 1);
  for (const char* line : kCounterBox) console.printLine(line);
  drawMenuCursor(console, cursor + 9, 2);
}

void openCounter(Game& game, int cursor) {
  switch (cursor) {
    case 1:
      runEquipmentCounter(game, EquipmentKind::Weapon);
      break;
    case 2:
      runEquipmentCounter(game, EquipmentKind::Armor);
      break;
    case 3:
      runEquipmentCounter(game, EquipmentKind::Shield);
      break;
    default:
      runHealingCounter(game);
      break;
  }
}

}  // namespace

Step runShopMenu(Game& game) {
  Console& console = game.console;
  // The shared menu cursor; it stays on the counter just visited while the
  // player goes in and out of the counters.
  int& cursor = game.session.menuCursor;
  cursor = 1;
  while (runMenu(
             console, cursor, kCounters, OnEscape::Leave, OnOtherKey::Ignore,
             [&] { drawShopMenu(console, cursor); },
             [&] { return narration::unframed(kCounterBox[cursor]); },
             [&](const std::string& entry) {
               console.narrate(narration::message(kGreeting[0], kGreeting[1]),
                               Narrator::Urgency::Interrupt);
               console.narrate(entry, Narrator::Urgency::Queue);
             }) == MenuChoice::Selected) {
    openCounter(game, cursor);
  }
  // Back at the main menu the cursor stands on STATUS, not on SHOP.
  cursor = mainMenu::kStatus;
  return Step::MainMenu;
}

}  // namespace zarkoven
