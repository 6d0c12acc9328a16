// SPDX-License-Identifier: GPL-2.0-or-later
#include "character/item_menu.h"

#include <string>

#include "console/boxes.h"
#include "console/menu.h"
#include "console/narration.h"
#include "console/numbers.h"

namespace zarkoven {
namespace {

void drawItemBox(Game& game) {
  Console& console = game.console;
  console.position(3, 13);
  console.print("┌────────────────┐");
  int row = 4;
  for (const HealingItemRow& item : game.tables.healingItems) {
    console.position(row++, 13);
    console.print("│  ");
    console.print(item.name);
    // Names start at column 16, so at most 10 columns fit before the "x" at 26. With a longer name
    // the position is past 26 and tab would go on in the next row.
    console.tab(26);
    console.print("x");
    const std::string count = numberText(game.hero.*item.count);
    console.print(count);
    // Up to three digits fill columns 27-29; the border stays at column 30.
    if (count.size() < 3) console.print(std::string(3 - count.size(), ' '));
    console.print("│");
  }
  // The bottom border has a fixed row, so the frame fits exactly three items, at rows 4 to 6.
  console.position(7, 13);
  console.print("└────────────────┘");
  // The cursor counts from 1, so entry 1 is marked at row 4, in the blank just inside the border.
  drawMenuCursor(console, game.session.menuCursor + 3, 14);
}

// The caller must have checked that at least one of the item is left, as the count is lowered here
// without a test.
void useItem(Game& game, const HealingItemRow& item) {
  Console& console = game.console;
  HeroState& hero = game.hero;
  if (game.session.inBattle) {
    // Leaves only the monster's box and the HeroBox of the battle screen.
    eraseArea(console, 1, 14, 1, 57);
  }
  MessageBox::showAndWait(console, "│ VYRA USA           │",
                          MessageRow::composed(std::string(item.name)));
  hero.*item.count = hero.*item.count - 1;
  hero.hp = hero.hp + item.hpRestored;
  // The surplus is lost: with a maximum of 100, an item worth 50 used at 90 hit points gives 100.
  // At full hit points the item is still used up.
  if (hero.hp > game.levelRow().maxHp) hero.hp = game.levelRow().maxHp;
  drawHeroBox(console, hero.hp);
  MessageBox::show(console, "│ VYRA SE            │", "│ RECUPERA           │");
  tellHeroBox(console, hero.hp);
  game.tune("T255O4L40CDEFGGAAABBBBBP3O2L20CEDCDFEDEGFEFAGFGBAGABBBBBB");
}

}  // namespace

ItemMenuEnd openItemMenu(Game& game) {
  Console& console = game.console;
  // A reference into the session, so the moves made by runMenu are seen by drawItemBox and by the
  // callbacks below.
  int& cursor = game.session.menuCursor;
  cursor = 1;
  for (;;) {
    // The message area is blanked before every poll, so a message shown
    // before is wiped as soon as the menu waits again.
    const MenuChoice choice = runMenu(
        console, cursor, kHealingItemCount, OnEscape::Leave, OnOtherKey::Redraw,
        [&] {
          drawItemBox(game);
          MessageBox::clear(console);
        },
        [&] {
          const HealingItemRow& item = game.tables.healingItems[cursor - 1];
          return narration::counted(item.name, game.hero.*item.count);
        },
        [&](const std::string& entry) { console.narrate(entry, Narrator::Urgency::Interrupt); });
    if (choice == MenuChoice::Left) {
      // The menu underneath shares this cursor, so it is put back on the ITEM entry of whichever
      // menu that is.
      cursor = game.session.inBattle ? battleCommands::kItem : mainMenu::kItem;
      return ItemMenuEnd::Escaped;
    }
    const HealingItemRow& item = game.tables.healingItems[cursor - 1];
    // An entry with none left does nothing: the menu starts again with the cursor where it was.
    if (game.hero.*item.count == 0) continue;
    useItem(game, item);
    // In a battle the item is the hero's action, so the menu closes after one use, and the cursor
    // is not put back on ITEM as it is on Escape.
    if (game.session.inBattle) {
      console.sleepOrKey(1);
      return ItemMenuEnd::UsedInBattle;
    }
    // Without this wait the loop would blank the message at once.
    console.waitForKey();
  }
}

Step runItemMenu(Game& game) {
  // The result can be dropped: outside a battle the menu ends only as Escaped.
  openItemMenu(game);
  return Step::MainMenu;
}

}  // namespace zarkoven
