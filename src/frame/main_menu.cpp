// SPDX-License-Identifier: GPL-2.0-or-later
#include "frame/main_menu.h"

#include <iterator>

#include "console/boxes.h"
#include "console/menu.h"
#include "console/narration.h"

namespace zarkoven {
namespace {

// Entry n stands at index 2n - 1 and, as the frame is printed from row 1, on screen row 2n. With
// the cursor at 2, index 3 holds "LUTAR" and the cursor glyph goes on row 4. The narration and
// drawMainMenu both rely on this spacing.
constexpr const char* kMenuFrame[] = {
    "┌──────────┐", "│  STATUS  │", "│          │", "│  LUTAR   │", "│          │",
    "│  SHOP    │", "│          │", "│  ITEM    │", "│          │", "│  SALVAR  │",
    "│          │", "│  ABRIR   │", "│          │", "│  SAIR    │", "└──────────┘"};

// Same order as the frame's entries from top to bottom; the 1-based cursor minus one picks the
// step.
constexpr Step kEntries[] = {Step::Status, Step::Battle, Step::Shop, Step::ItemMenu,
                             Step::Save,   Step::Load,   Step::Quit};
constexpr int kEntryCount = static_cast<int>(std::size(kEntries));

void drawMainMenu(Game& game) {
  Console& console = game.console;
  console.clearScreen();
  drawHeroBox(console, game.hero.hp);
  console.position(1, 1);
  for (const char* line : kMenuFrame) console.printLine(line);
  drawMenuCursor(console, 2 * game.session.menuCursor, 2);
}

}  // namespace

Step runMainMenu(Game& game) {
  // A reference, so runMenu's moves are kept in the session for the next time the menu is drawn.
  int& cursor = game.session.menuCursor;
  game.session.inBattle = false;
  // With Escape ignored the loop can end only on a selection, so its result needs no check.
  runMenu(
      game.console, cursor, kEntryCount, OnEscape::Ignore, OnOtherKey::Ignore,
      [&] { drawMainMenu(game); }, [&] { return narration::unframed(kMenuFrame[2 * cursor - 1]); },
      [&](const std::string& entry) {
        game.console.narrate(entry, Narrator::Urgency::Interrupt);
        tellHeroBox(game.console, game.hero.hp);
      });
  const Step next = kEntries[cursor - 1];
  return next == Step::Quit ? quitProgram(game) : next;
}

Step quitProgram(Game& game) {
  restoreConsole(game.console);
  return Step::Quit;
}

}  // namespace zarkoven
