// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "game/game.h"

namespace zarkoven {

// The main menu's ITEM entry: the item menu over the main menu, left with
// Escape (the main menu then shows its cursor on ITEM).
Step runItemMenu(Game& game);

enum class ItemMenuEnd { Escaped, UsedInBattle };

// The item menu over whatever screen is showing. Outside a battle it ends only
// with Escape; in a battle (session.inBattle) also after one item has been used.
ItemMenuEnd openItemMenu(Game& game);

}  // namespace zarkoven
