#include "frame/main_menu.h"

#include "console/boxes.h"
#include "console/menu.h"

namespace zarkoven {
namespace {

constexpr const char* kMenuFrame[] = {
    "┌──────────┐", "│  STATUS  │", "│          │", "│  LUTAR   │", "│          │",
    "│  SHOP    │", "│          │", "│  ITEM    │", "│          │", "│  SALVAR  │",
    "│          │", "│  ABRIR   │", "│          │", "│  SAIR    │", "└──────────┘"};

constexpr Step kEntries[] = {Step::Status, Step::Battle, Step::Shop, Step::ItemMenu,
                             Step::Save,   Step::Load,   Step::Quit};

}  // namespace

Step runMainMenu(Game& game) {
  Console& console = game.console;
  int& cursor = game.session.menuCursor;
  for (;;) {
    game.session.inBattle = false;
    console.clearScreen();
    drawHeroBox(console, game.hero.hp);
    console.position(1, 1);
    for (const char* line : kMenuFrame) console.printLine(line);
    console.position(2 * cursor, 2);
    console.printLine("►");
    MenuKey key;
    do {
      key = applyMenuKey(console.readKey(), cursor, 7);
    } while (key == MenuKey::Other || key == MenuKey::Escape);
    if (key == MenuKey::Select) {
      const Step next = kEntries[cursor - 1];
      return next == Step::Quit ? quitProgram(game) : next;
    }
  }
}

Step quitProgram(Game& game) {
  restoreConsole(game.console);
  return Step::Quit;
}

}  // namespace zarkoven
