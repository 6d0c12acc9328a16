// SPDX-License-Identifier: GPL-2.0-or-later
#include "character/status_screen.h"

#include <string>
#include <utility>
#include <vector>

#include "console/narration.h"
#include "console/play_clock.h"

namespace zarkoven {
namespace {

void equipmentRow(Game& game, int row, float itemId) {
  Console& console = game.console;
  console.position(row, 13);
  console.print("│ ");
  console.print(game.item(itemId).name);
  // The name has columns 15 to 23. One of ten columns or more would push the position past 24, and
  // the border would land on the next row.
  console.tab(24);
  console.printLine("│");
}

// The label, the width and the closing two columns must add up to the frame's 15, columns 25 to
// 39: "│ EXP " takes 6, its number 7 and the end 2. A number too wide for its field pushes the
// border to the right.
void valueRow(Console& console, int row, std::string_view label, float value, int width) {
  console.position(row, 25);
  console.print(label);
  console.printNumber(value, width);
  console.printLine(" │");
}

void frameRow(Console& console, int row, int column, std::string_view text) {
  console.position(row, column);
  console.printLine(text);
}

}  // namespace

// Draws three groups of frames side by side, from columns 13, 25 and 40, over whatever is on the
// screen. It only reads the hero's state, so the order of the frames matters to the narration
// alone.
Step runStatusScreen(Game& game) {
  Console& console = game.console;
  const HeroState& hero = game.hero;
  const LevelRow& level = game.levelRow();

  frameRow(console, 3, 13, "┌──────────┐");
  equipmentRow(game, 4, hero.weaponId);
  equipmentRow(game, 5, hero.armorId);
  equipmentRow(game, 6, hero.shieldId);
  frameRow(console, 7, 13, "└──────────┘");

  frameRow(console, 1, 25, "┌─────────────┐");
  frameRow(console, 4, 25, "│             │");
  frameRow(console, 7, 25, "│             │");
  frameRow(console, 9, 25, "│             │");
  frameRow(console, 11, 25, "└─────────────┘");
  // Rows 4, 7 and 9 are missing here because they are the blank separators drawn above. Attack and
  // defence come from the same functions that the battle passes to rollDamage, so the screen shows
  // the values that count there.
  const struct {
    int row;
    std::string_view label;
    float value;
    int width;
  } values[] = {{2, "│ NIVEL  ", hero.level, 4},        {3, "│ EXP ", hero.exp, 7},
                {5, "│ ATAQUE ", attackValue(game), 4}, {6, "│ DEFESA ", defenseValue(game), 4},
                {8, "│ MAX HP ", level.maxHp, 4},       {10, "│ TVK ", hero.money, 7}};
  // Collected from the same table as the drawn rows, so that what is told cannot differ from what
  // is shown.
  std::vector<std::pair<std::string_view, float>> told;
  for (const auto& value : values) {
    valueRow(console, value.row, value.label, value.value, value.width);
    told.emplace_back(value.label, value.value);
  }

  frameRow(console, 9, 40, "┌─────────────────────────────────┐");
  console.position(10, 40);
  constexpr std::string_view kStrongEnough = "│ VYRA JA E SUFICIENTEMENTE FORTE │";
  // At the top level victory raises the level no further, so a distance to the next one would mean
  // nothing.
  if (hero.level == kTopLevel) {
    console.printLine(kStrongEnough);
  } else {
    console.print("│ EXP P/ PROX NIVEL         ");
    // Zero or less is possible, since a victory gives one level even when the experience passes
    // two thresholds: 620 points against a threshold of 500 give -120.
    console.printNumber(level.expNext - hero.exp, 5);
    console.printLine(" │");
  }
  frameRow(console, 11, 40, "└─────────────────────────────────┘");

  frameRow(console, 1, 40, "┌─────────────────────────────────┐");
  console.position(2, 40);
  constexpr std::string_view kTimeLabel = "│ TEMPO TOTAL DE JOGO    ";
  console.print(kTimeLabel);
  // The clock is read only once the label stands, so the time shown is the
  // moment the row is completed.
  const std::string time = formatPlayTime(game.playTime());
  console.print(time);
  console.printLine(" │");
  frameRow(console, 3, 40, "└─────────────────────────────────┘");

  // Frame by frame, from the left, each from its top.
  console.narrate(narration::names({game.item(hero.weaponId).name, game.item(hero.armorId).name,
                                    game.item(hero.shieldId).name}),
                  Narrator::Urgency::Interrupt);
  // Queued like the two lines after it, so only the equipment line may cut short what was being
  // told before.
  console.narrate(narration::fields(told), Narrator::Urgency::Queue);
  console.narrate(narration::labelled(kTimeLabel, time), Narrator::Urgency::Queue);
  // Follows the same test as the row drawn above; the two must change together.
  console.narrate(hero.level == kTopLevel ? narration::unframed(kStrongEnough)
                                          : narration::toNextLevel(level.expNext - hero.exp),
                  Narrator::Urgency::Queue);

  // Drawing has only filled the screen buffer so far; this wait is what shows it, complete, to the
  // player.
  console.waitForKey();
  return Step::MainMenu;
}

}  // namespace zarkoven
