// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/rig.h"

#include "app/flow.h"
#include "frame/startup.h"

namespace zarkoven::testing {

// Runs the real game on the doubles, turning the ScriptExhausted thrown at an unanswered key read
// into a false result.
Rig::Rig(double startTimeOfDay) : clock(startTimeOfDay) {}

bool Rig::runProgram(const std::vector<std::string>& arguments) {
  try {
    zarkoven::runProgram(game, arguments);
    return true;
  } catch (const ScriptExhausted&) {
    return false;
  }
}

bool Rig::runFrom(Step step) {
  try {
    runFlow(game, step);
    return true;
  } catch (const ScriptExhausted&) {
    return false;
  }
}

void Rig::newGame() {
  // The options are switched only for startNewGame(), then put back so that later steps see the
  // test's own.
  const StartupOptions kept = game.options;
  game.options.noIntro = true;
  game.options.noSound = true;
  startNewGame(game);
  game.options = kept;
}

std::string Rig::banner() const {
  std::string text;
  for (const auto& line : display.lines) text += line + "\n";
  return text;
}

}  // namespace zarkoven::testing
