// SPDX-License-Identifier: GPL-2.0-or-later
#include <array>
#include <string>

#include "console/boxes.h"
#include "console/menu.h"
#include "shop/counters.h"

namespace zarkoven {
namespace {

void attemptPurchase(Game& game, const HealingItemRow& item) {
  HeroState& hero = game.hero;
  Console& console = game.console;
  if (hero.money < item.price) {
    refuseForLackOfMoney(console);
    return;
  }
  // Equality, not "at least": a count above the limit can only come from a
  // loaded game and does not stop further purchases, up to the most a save
  // may hold, so that the game never saves a count its load refuses.
  const float count = hero.*item.count;
  if (count == kMaxHealingCount || count >= kMostHealingCount) {
    MessageBox::showAndWait(console, "│ VOCE JA POSSUI     │",
                            MessageRow::composed("MUITOS " + std::string(item.plural)));
    return;
  }
  hero.money = hero.money - item.price;
  hero.*item.count = hero.*item.count + 1;
  thankForPurchase(game);
}

}  // namespace

void runHealingCounter(Game& game) {
  const auto& items = game.tables.healingItems;
  std::array<PriceRow, kHealingItemCount> list;
  for (int i = 0; i < kHealingItemCount; ++i) list[i] = {items[i].name, items[i].price};
  int cursor = 1;
  for (bool asking = true; chooseFromCounter(game, "│ QUAL ALIMENTO VOCE │", list, cursor,
                                             asking) == MenuChoice::Selected;
       asking = false) {
    attemptPurchase(game, items[cursor - 1]);
  }
}

}  // namespace zarkoven
