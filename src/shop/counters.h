#pragma once

#include "game/game.h"

namespace zarkoven {

enum class EquipmentKind { Weapon, Armor, Shield };

// The weapons, armour and shields counters: one procedure, told apart by the
// kind. Returns on Escape; the shop menu then redraws itself.
void runEquipmentCounter(Game& game, EquipmentKind kind);

// The healing-item counter. Returns on Escape.
void runHealingCounter(Game& game);

// What both kinds of counter share: the money box at the top right, the
// refusal for lack of money and the thanks after a purchase (which shows the
// new amount at once).
void drawMoneyBox(Console& console, float money);
void refuseForLackOfMoney(Console& console);
void thankForPurchase(Game& game);

}  // namespace zarkoven
