// SPDX-License-Identifier: GPL-2.0-or-later
#include <vector>

#include "console/boxes.h"
#include "console/menu.h"
#include "shop/counters.h"

namespace zarkoven {
namespace {

// Runs the weapon, armour and shield counters with one procedure, where a CounterKind supplies the
// texts, the sale list and the hero's slot for each. runEquipmentCounter builds the price rows,
// then alternates between choosing and attemptPurchase until the menu is left. A purchase changes
// only the hero's money and that slot.
struct CounterKind {
  std::string_view question;
  std::string_view alreadyOwned;
  std::span<const int> GameTables::* list;
  float HeroState::* equipped;
};

// Indexed by the value of EquipmentKind, so the rows must keep the enum's order.
constexpr CounterKind kKinds[] = {
    {"│ QUAL ARMA VOCE     │", "│ ESSA ARMA          │", &GameTables::weaponsOnSale,
     &HeroState::weaponId},
    {"│ QUAL ARMADURA VOCE │", "│ ESSA ARMADURA      │", &GameTables::armorsOnSale,
     &HeroState::armorId},
    {"│ QUAL ESCUDO VOCE   │", "│ ESSE ESCUDO        │", &GameTables::shieldsOnSale,
     &HeroState::shieldId},
};

void attemptPurchase(Game& game, const CounterKind& kind, int id) {
  HeroState& hero = game.hero;
  const float price = game.item(static_cast<float>(id)).price;
  // A price equal to the hero's money is accepted and leaves 0.
  if (price > hero.money) {
    refuseForLackOfMoney(game.console);
    return;
  }
  if (hero.*kind.equipped == static_cast<float>(id)) {
    MessageBox::showAndWait(game.console, "│ VOCE JA POSSUI     │", kind.alreadyOwned);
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
  // Built in the order of the list, so cursor - 1 finds the same item in both.
  std::vector<PriceRow> rows;
  for (const int id : list) {
    const ItemRow& item = game.item(static_cast<float>(id));
    rows.push_back({item.name, item.price});
  }
  int cursor = 1;
  for (bool asking = true;
       chooseFromCounter(game, kind.question, rows, cursor, asking) == MenuChoice::Selected;
       asking = false) {
    attemptPurchase(game, kind, list[cursor - 1]);
  }
}

}  // namespace zarkoven
