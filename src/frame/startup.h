// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"

namespace zarkoven {

inline constexpr std::string_view kTitleLine =
    "ZARKOVEN! Simulador de Batalhas do Miraldeon 1 - V1.4";

// The hero of every new game. Her hit points are left out: she starts with
// the full maxHp of her level.
inline constexpr HeroState kNewHero{.level = 1,
                                    .exp = 0,
                                    .money = 50,
                                    .weaponId = 2,
                                    .armorId = 13,
                                    .shieldId = 0,
                                    .kalvinarCount = 5,
                                    .sorbelCount = 1,
                                    .glavineCount = 0,
                                    .bossDefeated = 0};

// The command line after the program name, as one lower-case text.
std::string commandLineText(const std::vector<std::string>& arguments);

// What the command line asks for. Each option counts wherever its text occurs
// in the lower-case command line; -help outranks the rest.
struct CommandLine {
  bool help = false;
  // The game in a window of its own instead of the terminal.
  bool window = false;
  // The narration spoken by the speech server.
  bool speech = false;
  StartupOptions options;
};
CommandLine parseCommandLine(std::string_view commandLine);

// The usage text's lines for the options of the front end the game runs in,
// after the game's own: the native game's -window and -speech, the page's
// seed. Each front end's main gives its own.
using FrontEndOptions = std::span<const std::string_view>;

// Prints the banner on the normal terminal, takes the options and waits at the
// start prompt. False when the program is to end (-help, or Escape).
bool showStartupBanner(Game& game, std::string_view commandLine,
                       FrontEndOptions frontEndOptions = {});

// The hero's starting values, the opening sequence, the game screen, the entry
// sweep and the start of the play clock.
Step startNewGame(Game& game);

}  // namespace zarkoven
