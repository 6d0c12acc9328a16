#include <iterator>

#include "console/boxes.h"
#include "console/menu.h"
#include "shop/counters.h"

namespace zarkoven {
namespace {

constexpr float kMaxCount = 99;

struct HealingItem {
  std::string_view listRow;
  float price;
  float HeroState::*count;
  std::string_view plural;
};

constexpr HealingItem kHealingItems[] = {
    {"│  KALVINAR            10 │", 10, &HeroState::kalvinarCount, "KALVINARS"},
    {"│  SORBEL              50 │", 50, &HeroState::sorbelCount, "SORBELS"},
    {"│  GLAVINE            100 │", 100, &HeroState::glavineCount, "GLAVINES"},
};

constexpr int kEntries = static_cast<int>(std::size(kHealingItems));

void drawCounter(Game& game, int cursor) {
  Console& console = game.console;
  MessageBox::show(console, "│ QUAL ALIMENTO VOCE │", "│ DESEJA ADQUIRIR ?  │");
  drawMoneyBox(console, game.hero.money);
  console.position(1, 39);
  console.printLine("┌─────────────────────────┐");
  int row = 2;
  for (const HealingItem& item : kHealingItems) {
    console.position(row++, 39);
    console.printLine(item.listRow);
  }
  console.position(row, 39);
  console.printLine("└─────────────────────────┘");
  drawMenuCursor(console, cursor + 1, 40);
}

void attemptPurchase(Game& game, const HealingItem& item) {
  HeroState& hero = game.hero;
  Console& console = game.console;
  if (hero.money < item.price) {
    refuseForLackOfMoney(console);
    return;
  }
  // Equality, not "at least": a count above the limit can only come from a
  // loaded game and does not stop further purchases.
  if (hero.*item.count == kMaxCount) {
    MessageBox::show(console, "│ VOCE JA POSSUI     │", "│ MUITOS             │");
    console.position(22, 38);
    console.print(item.plural);
    console.waitForKey();
    return;
  }
  hero.money = hero.money - item.price;
  hero.*item.count = hero.*item.count + 1;
  thankForPurchase(game);
}

}  // namespace

void runHealingCounter(Game& game) {
  int cursor = 1;
  for (;;) {
    drawCounter(game, cursor);
    switch (applyMenuKey(game.console.readKey(), cursor, kEntries)) {
      case MenuKey::Escape:
        return;
      case MenuKey::Select:
        attemptPurchase(game, kHealingItems[cursor - 1]);
        break;
      case MenuKey::Moved:
      case MenuKey::Other:
        break;
    }
  }
}

}  // namespace zarkoven
