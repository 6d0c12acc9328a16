// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

#include "game/game.h"
#include "support/doubles.h"

namespace zarkoven::testing {

// The real game on the platform doubles.
struct Rig {
  explicit Rig(double startTimeOfDay = 36000);

  VirtualClock clock;
  ScriptedKeyboard keys{clock};
  RecordingSpeaker speaker{clock};
  ScriptedRandom random;
  MemoryFiles files;
  RecordingDisplay display{clock};
  RecordingNarrator narrator;
  DoubleFrontEnd frontEnd{display, keys, narrator, clock};
  Platform platform = assemblePlatform(frontEnd, speaker, files, clock, random);
  Game game{platform};

  // Runs the program from its start. True when it ended by itself, false when
  // the key script ran out while it waited for a key.
  bool runProgram(const std::vector<std::string>& arguments);
  // Runs the flow from a step, as the program would after start-up.
  bool runFrom(Step step);
  // A new game's state at the main menu, without banner, intro or sweep; sound
  // stays on unless the options say otherwise.
  void newGame();

  // What the player was last shown.
  std::string screen() const { return display.shown.toText(); }
  std::string row(int r) const { return display.shown.rowText(r); }
  const Cell& cell(int r, int c) const { return display.shown.at(r, c); }
  // The console's grid as drawn so far, shown or not. When the program has
  // ended, it is what the front end leaves on the terminal.
  const TextScreen& grid() const { return game.console.screen(); }
  // The banner lines, joined by line feeds.
  std::string banner() const;
};

}  // namespace zarkoven::testing
