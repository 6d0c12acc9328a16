#include "console/boxes.h"
#include "shop/counters.h"

namespace zarkoven {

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
  MessageBox::tell(console, "│ VOCE NAO TEM       │", "│ TALVEKS SUFICIENTE │");
}

void thankForPurchase(Game& game) {
  Console& console = game.console;
  drawMoneyBox(console, game.hero.money);
  game.tune("T200O4L15EFGD");
  MessageBox::tell(console, "│ OBRIGADO!          │", "│                    │");
}

}  // namespace zarkoven
