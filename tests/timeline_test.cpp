// SPDX-License-Identifier: GPL-2.0-or-later
// The one timeline of the game's waits and sounds, on the virtual clock: each
// wait starts where the previous one ended, time the game spends working is
// caught up, and a key starts the timeline again.

#include <gtest/gtest.h>

#include "console/console.h"
#include "support/rig.h"

namespace zarkoven::testing {
namespace {

constexpr double kTick = 1 / 18.2;
constexpr double kStep = Console::kEmptyCountStepSeconds;

TEST(Timeline, QuietWaitsAreExactAtAnyTimeOfDay) {
  // Around 20:00 the single-precision time of day moves in steps of 7.8 ms;
  // just before midnight it wraps.
  for (double timeOfDay : {36000.0, 72000 - 0.3, 86400 - 0.5}) {
    Rig rig(timeOfDay);
    for (int k = 0; k < 7; ++k) {
      rig.game.console.delaySeconds(0.1f);
      rig.game.console.emptyCount(1750);
      rig.game.console.delaySeconds(0.15f);
      rig.game.console.emptyCount(1750);
    }
    EXPECT_NEAR(rig.clock.elapsed(), 7 * (static_cast<double>(0.1f) + 0.15f + 2 * 1750 * kStep),
                1e-9)
        << timeOfDay;
  }
}

TEST(Timeline, WorkBetweenTheWaitsIsCaughtUp) {
  Rig rig;
  Console& console = rig.game.console;
  console.playTone(200, 0.9f);
  rig.clock.advance(0.002);  // drawing, or a busy machine
  console.emptyCount(1750);
  rig.clock.advance(0.010);  // later than the wait itself
  console.playTone(75, 0.9f);
  ASSERT_EQ(rig.speaker.sounds.size(), 2u);
  // The second tone starts where it was due, not where the game got to it.
  EXPECT_NEAR(rig.speaker.sounds[1].startedAt, 0.9 * kTick + 1750 * kStep, 1e-7);
  EXPECT_NEAR(rig.clock.elapsed(), 1.8 * kTick + 1750 * kStep, 1e-7);

  // A stop longer than the catch-up limit is not made up for.
  rig.clock.advance(Clock::kCatchUpLimit + 1);
  const double resumed = rig.clock.elapsed();
  console.delaySeconds(0.15f);
  EXPECT_NEAR(rig.clock.elapsed() - resumed, 0.15, 1e-6);
}

TEST(Timeline, AKeyStartsItAgain) {
  Rig rig;
  Console& console = rig.game.console;
  console.emptyCount(1000);
  // The player answers 3 s later: the next wait runs from the key.
  rig.keys.pressAt(3, keys::enter);
  console.readKey();
  console.playTone(1000, 6);
  EXPECT_NEAR(rig.speaker.sounds.back().startedAt, 3, 1e-9);
  EXPECT_NEAR(rig.clock.elapsed(), 3 + 6 * kTick, 1e-9);
  // So does an answer well within the catch-up limit: the next wait is not
  // shortened to make up for the player's time.
  const double quick = rig.clock.elapsed() + Clock::kCatchUpLimit / 2;
  rig.keys.pressAt(quick, keys::enter);
  console.readKey();
  console.playTone(1000, 6);
  EXPECT_NEAR(rig.speaker.sounds.back().startedAt, quick, 1e-9);
  EXPECT_NEAR(rig.clock.elapsed(), quick + 6 * kTick, 1e-9);

  // A key that cuts a pause short: the pause ends there, and so does the
  // timeline.
  const double cut = rig.clock.elapsed() + 0.4;
  rig.keys.pressAt(cut, "x");
  console.sleepOrKey(2);
  EXPECT_NEAR(rig.clock.elapsed(), cut, 1e-9);
  console.delaySeconds(0.15f);
  EXPECT_NEAR(rig.clock.elapsed(), cut + 0.15, 1e-6);

  // A pause not cut short keeps its place on the timeline.
  rig.keys.type(keys::enter);
  console.readKey();
  const double from = rig.clock.elapsed();
  console.playTone(50, 0.5f);
  rig.clock.advance(0.004);
  console.sleepOrKey(1);
  EXPECT_NEAR(rig.clock.elapsed() - from, 0.5 * kTick + 1, 1e-7);
}

}  // namespace
}  // namespace zarkoven::testing
