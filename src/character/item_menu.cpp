#include "character/item_menu.h"

#include <string>

#include "console/boxes.h"
#include "console/menu.h"
#include "console/numbers.h"

namespace zarkoven {
namespace {

struct HealingItem {
  float HeroState::*count;
  float amount;
  const char* boxRow;
  const char* useLine;
};

constexpr HealingItem kItems[] = {
    {&HeroState::kalvinarCount, 10, "│  KALVINAR  x", "│ KALVINAR           │"},
    {&HeroState::sorbelCount, 40, "│  SORBEL    x", "│ SORBEL             │"},
    {&HeroState::glavineCount, 80, "│  GLAVINE   x", "│ GLAVINE            │"},
};

void drawItemBox(Game& game) {
  Console& console = game.console;
  console.position(3, 13);
  console.print("┌────────────────┐");
  for (int i = 0; i < 3; ++i) {
    console.position(4 + i, 13);
    console.print(kItems[i].boxRow);
    const std::string count = numberText(game.hero.*kItems[i].count);
    console.print(count);
    // Up to three digits fill columns 27-29; the border stays at column 30.
    if (count.size() < 3) console.print(std::string(3 - count.size(), ' '));
    console.print("│");
  }
  console.position(7, 13);
  console.print("└────────────────┘");
  drawMenuCursor(console, game.session.menuCursor + 3, 14);
}

void useItem(Game& game, const HealingItem& item) {
  Console& console = game.console;
  HeroState& hero = game.hero;
  if (game.session.inBattle) {
    // Leaves only the monster's box and the HeroBox of the battle screen.
    for (int row = 1; row <= 14; ++row) {
      console.position(row, 1);
      console.print(std::string(57, ' '));
    }
  }
  MessageBox::tell(console, "│ VYRA USA           │", item.useLine);
  hero.*item.count = hero.*item.count - 1;
  hero.hp = hero.hp + item.amount;
  if (hero.hp > game.levelRow().maxHp) hero.hp = game.levelRow().maxHp;
  drawHeroBox(console, hero.hp);
  MessageBox::show(console, "│ VYRA SE            │", "│ RECUPERA           │");
  game.tune("T255O4L40CDEFGGAAABBBBBP3O2L20CEDCDFEDEGFEFAGFGBAGABBBBBB");
}

}  // namespace

ItemMenuEnd openItemMenu(Game& game) {
  Console& console = game.console;
  int& cursor = game.session.menuCursor;
  cursor = 1;
  for (;;) {
    drawItemBox(game);
    MessageBox::clear(console);
    const MenuKey key = applyMenuKey(console.readKey(), cursor, 3);
    if (key == MenuKey::Escape) {
      cursor = game.session.inBattle ? 2 : 4;
      return ItemMenuEnd::Escaped;
    }
    if (key != MenuKey::Select) continue;
    const HealingItem& item = kItems[cursor - 1];
    if (game.hero.*item.count == 0) continue;
    useItem(game, item);
    if (game.session.inBattle) {
      console.sleepOrKey(1);
      return ItemMenuEnd::UsedInBattle;
    }
    console.waitForKey();
  }
}

Step runItemMenu(Game& game) {
  openItemMenu(game);
  return Step::MainMenu;
}

}  // namespace zarkoven
