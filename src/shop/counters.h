// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <span>
#include <string_view>

#include "console/menu.h"
#include "game/game.h"

namespace zarkoven {

enum class EquipmentKind { Weapon, Armor, Shield };

// The weapons, armour and shields counters: one procedure, told apart by the
// kind. Returns on Escape; the shop menu then redraws itself.
void runEquipmentCounter(Game& game, EquipmentKind kind);

// The healing-item counter. Returns on Escape.
void runHealingCounter(Game& game);

// One row of a counter's list.
struct PriceRow {
  std::string_view name;
  float price;
};

// What both kinds of counter share: the question box, the money box at the
// top right and the list with its cursor, chosen from as a menu until Escape
// or a choice; the refusal for lack of money and the thanks after a purchase
// (which shows the new amount at once). The question is told when the counter
// is opened (`asking`); the money each time the list comes back.
void drawCounter(Game& game, std::string_view question, std::span<const PriceRow> list, int cursor);
MenuChoice chooseFromCounter(Game& game, std::string_view question, std::span<const PriceRow> list,
                             int& cursor, bool asking);
void drawMoneyBox(Console& console, float money);
void refuseForLackOfMoney(Console& console);
void thankForPurchase(Game& game);

}  // namespace zarkoven
