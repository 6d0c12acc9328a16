// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/gamepad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace zarkoven {
namespace {

TEST(PadKeys, ButtonsAreTheGamesKeys) {
  const struct {
    PadButton button;
    std::string key;
  } cases[] = {{PadButton::Up, keys::up},     {PadButton::Down, keys::down},
               {PadButton::Left, keys::left}, {PadButton::Right, keys::right},
               {PadButton::A, keys::enter},   {PadButton::Start, keys::enter},
               {PadButton::B, keys::escape},  {PadButton::Back, keys::escape}};
  for (const auto& c : cases) {
    PadKeys pad;
    pad.press(c.button, 10);
    EXPECT_EQ(pad.due(10), std::vector<std::string>{c.key});
    // Only a direction repeats.
    const bool direction =
        c.key == keys::up || c.key == keys::down || c.key == keys::left || c.key == keys::right;
    EXPECT_EQ(pad.nextDue().has_value(), direction);
    // The repeats from 10.5 s to 20 s, every tenth of a second.
    EXPECT_EQ(pad.due(20.05).size(), direction ? 96u : 0u);
  }
}

TEST(PadKeys, AHeldDirectionRepeatsAsAHeldKeyUntilItIsLetGo) {
  PadKeys pad;
  EXPECT_EQ(pad.nextDue(), std::nullopt);
  pad.press(PadButton::Down, 1);
  EXPECT_EQ(pad.nextDue(), 0);
  EXPECT_EQ(pad.due(1), std::vector<std::string>{keys::down});
  EXPECT_DOUBLE_EQ(*pad.nextDue(), 1 + kPadRepeatDelay);
  EXPECT_TRUE(pad.due(1 + kPadRepeatDelay - 0.001).empty());
  EXPECT_EQ(pad.due(1 + kPadRepeatDelay), std::vector<std::string>{keys::down});
  // A wait that woke late is given what it slept through.
  EXPECT_EQ(pad.due(1 + kPadRepeatDelay + 2.5 * kPadRepeatInterval).size(), 2u);
  // Another direction takes over the repeat; letting go of the first does
  // not stop it.
  pad.press(PadButton::Up, 3);
  pad.release(PadButton::Down);
  EXPECT_EQ(pad.due(3), std::vector<std::string>{keys::up});
  EXPECT_EQ(pad.due(3 + kPadRepeatDelay), std::vector<std::string>{keys::up});
  pad.release(PadButton::Up);
  EXPECT_EQ(pad.nextDue(), std::nullopt);
  EXPECT_TRUE(pad.due(100).empty());
  // Pressed while a direction is held, A is due at once and the repeat goes on.
  pad.press(PadButton::Left, 200);
  pad.press(PadButton::A, 200.1);
  EXPECT_EQ(pad.due(200.1), (std::vector<std::string>{keys::left, keys::enter}));
  EXPECT_EQ(pad.due(200 + kPadRepeatDelay), std::vector<std::string>{keys::left});
  pad.releaseAll();
  EXPECT_EQ(pad.nextDue(), std::nullopt);
}

TEST(PadStick, PressesPastOneLineAndLetsGoInsideAnother) {
  using Change = PadStick::Change;
  struct Step {
    double value;
    std::vector<Change> changes;
  };
  const Step steps[] = {
      {0.3, {}},
      {kStickPress - 0.01, {}},
      {kStickPress, {{PadButton::Down, true}}},
      {1.0, {}},
      // Between the two lines it stays held: no flicker near the line.
      {kStickRelease + 0.01, {}},
      {kStickRelease - 0.01, {{PadButton::Down, false}}},
      {-0.45, {}},
      {-0.9, {{PadButton::Up, true}}},
      {-kStickRelease - 0.01, {}},
      // Straight across: the one let go before the other goes down.
      {0.9, {{PadButton::Up, false}, {PadButton::Down, true}}},
      {0.0, {{PadButton::Down, false}}},
  };
  PadStick stick(PadButton::Up, PadButton::Down);
  for (const Step& step : steps) EXPECT_EQ(stick.move(step.value), step.changes) << step.value;
  // The horizontal axis gives its own directions, and a reset lets go
  // without a change.
  PadStick across(PadButton::Left, PadButton::Right);
  EXPECT_EQ(across.move(-1), (std::vector<Change>{{PadButton::Left, true}}));
  across.reset();
  EXPECT_EQ(across.move(0), std::vector<Change>{});
}

}  // namespace
}  // namespace zarkoven
