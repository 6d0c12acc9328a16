#include "console/boxes.h"
#include "console/menu.h"
#include "shop/counters.h"

namespace zarkoven {
namespace {

struct CounterKind {
  std::string_view question;
  std::string_view alreadyOwned;
  std::span<const int> GameTables::*list;
  float HeroState::*equipped;
};

constexpr CounterKind kKinds[] = {
    {"│ QUAL ARMA VOCE     │", "│ ESSA ARMA          │", &GameTables::weaponsOnSale,
     &HeroState::weaponId},
    {"│ QUAL ARMADURA VOCE │", "│ ESSA ARMADURA      │", &GameTables::armorsOnSale,
     &HeroState::armorId},
    {"│ QUAL ESCUDO VOCE   │", "│ ESSE ESCUDO        │", &GameTables::shieldsOnSale,
     &HeroState::shieldId},
};

void drawCounter(Game& game, const CounterKind& kind, std::span<const int> list, int cursor) {
  Console& console = game.console;
  MessageBox::show(console, kind.question, "│ DESEJA ADQUIRIR ?  │");
  drawMoneyBox(console, game.hero.money);
  console.position(1, 39);
  console.printLine("┌─────────────────────────┐");
  int row = 2;
  for (const int id : list) {
    const ItemRow& item = game.item(static_cast<float>(id));
    console.position(row++, 39);
    console.print("│  ");
    console.print(item.name);
    console.tab(59);
    console.printNumber(item.price, 5);
    console.printLine(" │");
  }
  console.position(row, 39);
  console.printLine("└─────────────────────────┘");
  drawMenuCursor(console, cursor + 1, 40);
}

void attemptPurchase(Game& game, const CounterKind& kind, int id) {
  HeroState& hero = game.hero;
  const float price = game.item(static_cast<float>(id)).price;
  if (price > hero.money) {
    refuseForLackOfMoney(game.console);
    return;
  }
  if (hero.*kind.equipped == static_cast<float>(id)) {
    MessageBox::tell(game.console, "│ VOCE JA POSSUI     │", kind.alreadyOwned);
    return;
  }
  hero.money = hero.money - price;
  // The item given up is neither refunded nor kept.
  hero.*kind.equipped = static_cast<float>(id);
  thankForPurchase(game);
}

}  // namespace

void runEquipmentCounter(Game& game, EquipmentKind which) {
  const CounterKind& kind = kKinds[static_cast<int>(which)];
  const std::span<const int> list = game.tables.*kind.list;
  const int entries = static_cast<int>(list.size());
  int cursor = 1;
  for (;;) {
    drawCounter(game, kind, list, cursor);
    switch (applyMenuKey(game.console.readKey(), cursor, entries)) {
      case MenuKey::Escape:
        return;
      case MenuKey::Select:
        attemptPurchase(game, kind, list[cursor - 1]);
        break;
      case MenuKey::Moved:
      case MenuKey::Other:
        break;
    }
  }
}

}  // namespace zarkoven
