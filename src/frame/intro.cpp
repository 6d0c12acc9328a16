// SPDX-License-Identifier: GPL-2.0-or-later
#include "frame/intro.h"

#include <array>
#include <string>
#include <string_view>

namespace zarkoven {
namespace {

constexpr int kColumns = 40;

// The columns of the stars of each row of the field, rows 1-23; unused places
// hold 0.
constexpr std::array<int, 7> kStarColumns[] = {
    {1, 11, 20, 30, 34, 37},
    {5, 14, 19, 40},
    {16, 32},
    {5, 11, 22, 27, 37},
    {1, 7, 13, 24},
    {5, 11, 19, 34},
    {5, 15, 22, 27, 40},
    {10},
    {1, 5, 21, 31, 38},
    {9, 15, 18, 38, 40},
    {4, 12, 24, 28, 31, 33, 38},
    {1, 6, 29, 32},
    {14, 19, 28, 40},
    {6, 11, 22, 40},
    {1, 3, 15, 24, 28, 36},
    {8, 12, 18, 40},
    {1, 23},
    {6, 11, 18, 27, 32},
    {3, 9, 11, 23, 34},
    {1, 6, 21, 26, 33, 40},
    {3, 8, 13, 16, 23, 29, 37},
    {1, 10, 15, 24, 28, 36},
    {1, 3, 9, 15, 24, 28, 36},
};

// MIRAL and DEON in block letters. Each row ends at its last block, so the
// stars right of a shorter row stay visible.
constexpr const char* kLogoTop[] = {
    "█  █ ███ ██   █  █", "████  █  █ █ █ █ █",   "████  █  ██  ███ █",
    "█  █  █  █ █ █ █ █", "█  █ ███ █ █ █ █ ███",
};
constexpr const char* kLogoBottom[] = {
    "██  ███ ███ █  █", "█ █ █   █ █ ██ █", "█ █ ██  █ █ █ ██",
    "█ █ █   █ █ █  █", "██  ███ ███ █  █",
};

// What the two blocks spell.
constexpr std::string_view kLogoName = "MIRALDEON";
constexpr std::string_view kPrompt = "PRESSIONE QUALQUER TECLA PARA INICIAR";

// The second tune sets no tempo: it plays at the 255 that the first one left.
constexpr const char* kTunes[] = {
    ("T255L5O2CO1P6BP6ABBP5GP3GP6GAP6GP7O2CCCO1P6ABP3O2CO1P6BP6ABBGP5GP3GGGAGO2P6CCCO1P5O2CO1P6BP6O"
     "2"
     "CP3"),
    "L5O2CP7O1BP7O2DP7DP7DP7DP7CP7O1BP7T100O2DP6T155O2CO1BO2CO1P6O2CO1O2CO1P6AO2CO1GP3",
    "T255L5O1AP7GP7BP7BP7BP7BP7AP7GP7T100BP6T155BO2CDDDCO1P8BO2T255L5CDP7O1BO2CO1BO2CO1BO2CO1B",
};

std::string starRow(const std::array<int, 7>& stars) {
  std::string row;
  int column = 1;
  for (const int star : stars) {
    if (star == 0) break;
    row.append(static_cast<std::size_t>(star - column), ' ');
    row += "·";
    column = star + 1;
  }
  row.append(static_cast<std::size_t>(kColumns + 1 - column), ' ');
  return row;
}

void drawLogoBlock(Console& console, int firstRow, int column, const char* const (&rows)[5]) {
  for (int i = 0; i < 5; ++i) {
    console.position(firstRow + i, column);
    console.printLine(rows[i]);
  }
}

}  // namespace

void playIntro(Game& game) {
  Console& console = game.console;
  console.setTextMode(kColumns);
  console.setColor(15, 0);
  console.clearScreen();
  console.position(1, 1);
  // Each row fills its 40 columns exactly, so the next one starts on the
  // following row and no blank row falls between them.
  for (const auto& stars : kStarColumns) console.printLine(starRow(stars));
  console.setColor(14);
  drawLogoBlock(console, 3, 5, kLogoTop);
  drawLogoBlock(console, 10, 13, kLogoBottom);
  console.setColor(15);
  console.narrate(kLogoName, Narrator::Urgency::Interrupt);
  for (const char* tune : kTunes) game.tune(tune);
  console.position(22, 2);
  console.printLine(kPrompt);
  console.narrate(kPrompt, Narrator::Urgency::Queue);
  console.waitForKey();
}

}  // namespace zarkoven
