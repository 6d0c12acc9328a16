// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The entries of the two menus whose cursor is menuCursor and whose entries
// other screens name: where the cursor stands when a menu comes back is part
// of the rules.
namespace zarkoven {

namespace mainMenu {
inline constexpr int kStatus = 1;
inline constexpr int kLutar = 2;
inline constexpr int kItem = 4;
}  // namespace mainMenu

namespace battleCommands {
inline constexpr int kAtaque = 1;
inline constexpr int kItem = 2;
inline constexpr int kFuga = 3;
inline constexpr int kCount = 3;
}  // namespace battleCommands

}  // namespace zarkoven
