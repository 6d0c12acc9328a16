// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/flow.h"

#include "battle/battle.h"
#include "character/item_menu.h"
#include "character/status_screen.h"
#include "frame/main_menu.h"
#include "frame/startup.h"
#include "savegame/load_command.h"
#include "savegame/save_command.h"
#include "shop/shop.h"

namespace zarkoven {

// Steps form a loop: runStep calls the screen for a step, and whatever step that screen returns is
// what runFlow hands in next. Quit runs no screen and comes back as itself, which ends the loop.
// runProgram puts the startup banner and the seeding in front of that loop.
Step runStep(Game& game, Step step) {
  switch (step) {
    case Step::NewGame:
      return startNewGame(game);
    case Step::MainMenu:
      return runMainMenu(game);
    case Step::Status:
      return runStatusScreen(game);
    case Step::Battle:
      return startBattle(game);
    case Step::Shop:
      return runShopMenu(game);
    case Step::ItemMenu:
      return runItemMenu(game);
    case Step::Save:
      return runSaveCommand(game);
    case Step::Load:
      return runLoadCommand(game);
    case Step::Quit:
      break;
  }
  return Step::Quit;
}

void runFlow(Game& game, Step first) {
  for (Step step = first; step != Step::Quit;) step = runStep(game, step);
}

int runProgram(Game& game, const std::vector<std::string>& arguments,
               FrontEndOptions frontEndOptions) {
  if (!showStartupBanner(game, commandLineText(arguments), frontEndOptions)) return 0;
  // The seed is set once, ahead of the first step; a NewGame reached later in the loop is not
  // reseeded here.
  game.platform.random.seed(game.clockNow());
  runFlow(game, Step::NewGame);
  return 0;
}

}  // namespace zarkoven
