// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/rig.h"

namespace zarkoven::testing {
namespace {

// The intro must queue these strings unchanged and in this order, since the test compares each one
// with the sound of the same index. The parentheses mark the two adjacent literals as one tune, so
// the array has three elements, not four.
const char* const kTunes[] = {
    ("T255L5O2CO1P6BP6ABBP5GP3GP6GAP6GP7O2CCCO1P6ABP3O2CO1P6BP6ABBGP5GP3GGGAGO2P6CCCO1P5O2CO1P6BP6"
     "O2CP3"),
    "L5O2CP7O1BP7O2DP7DP7DP7DP7CP7O1BP7T100O2DP6T155O2CO1BO2CO1P6O2CO1O2CO1P6AO2CO1GP3",
    "T255L5O1AP7GP7BP7BP7BP7BP7AP7GP7T100BP6T155BO2CDDDCO1P8BO2T255L5CDP7O1BO2CO1BO2CO1BO2CO1B",
};

// Trailing blanks of a row and the blank rows below row 23 are left out here, so the text is
// shorter than the 40 by 25 cells behind it.
const char* const kFinishedScreen = R"(·         ·        ·         ·   ·  ·
    ·        ·    ·                    ·
    █  █ ███ ██   █  █         ·
    ████  █  █ █ █ █ █    ·         ·
·   ████  █  ██  ███ █ ·
    █  █  █  █ █ █ █ █           ·
    █  █ ███ █ █ █ █ ███  ·            ·
         ·
·   ·               ·         ·      ·
        ·   ██  ███ ███ █  █         · ·
   ·       ·█ █ █   █ █ ██ █  · ·    ·
·    ·      █ █ ██  █ █ █ ██·  ·
            █ █ █   █ █ █  █           ·
     ·    · ██  ███ ███ █  █           ·
· ·           ·        ·   ·       ·
       ·   ·     ·                     ·
·                     ·
     ·    ·      ·        ·    ·
  ·     · ·           ·          ·
·    ·              ·    ·      ·      ·
  ·    ·    ·  ·      ·     ·       ·
·PRESSIONE QUALQUER TECLA PARA INICIAR
· ·     ·     ·        ·   ·       ·
)";

// A new game with the opening sequence, run until the game waits for a key it
// was not given.
class Intro : public ::testing::Test {
 protected:
  // The whole run happens inside this call, so options and keys must be set before it. What a test
  // reads afterwards is the state at the unanswered wait.
  void start() { EXPECT_FALSE(rig.runFrom(Step::NewGame)); }

  Rig rig;
};

// The text comparison goes through Unicode, so two stars are also checked by character code: the
// one touching the prompt and the one in the last column.
TEST_F(Intro, FinishedScreenShowsStarsLogoAndPrompt) {
  start();
  EXPECT_EQ(rig.display.shown.columns(), 40);
  EXPECT_EQ(rig.screen(), kFinishedScreen);
  EXPECT_EQ(rig.cell(22, 1).code, 250);
  EXPECT_EQ(rig.cell(7, 40).code, 250);
}

TEST_F(Intro, StarsAndPromptAreWhiteAndTheLogoYellowOnBlack) {
  start();
  // The samples are stars, the corners of both logo words, the first and last letters of the
  // prompt, and the blank bottom right cell, which has the white colour too.
  const struct {
    int row, column, foreground;
  } cells[] = {{1, 1, 15},   {23, 36, 15}, {3, 5, 14},   {7, 24, 14}, {10, 13, 14},
               {14, 28, 14}, {22, 2, 15},  {22, 38, 15}, {25, 40, 15}};
  for (const auto& c : cells) {
    EXPECT_EQ(rig.cell(c.row, c.column).fg, c.foreground) << c.row << "," << c.column;
    EXPECT_EQ(rig.cell(c.row, c.column).bg, 0) << c.row << "," << c.column;
  }
}

// The second tune sets no tempo and plays at the first one's 255: slower, it
// would last longer.
TEST_F(Intro, ThreeTunesPlayForAboutTwentyFourSecondsBeforeThePrompt) {
  start();
  const auto& sounds = rig.speaker.sounds;
  // An assertion, because the loop below indexes three sounds.
  ASSERT_EQ(sounds.size(), 3u);
  const double expected[] = {9.7, 7.0, 7.7};
  double total = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sounds[i].source, kTunes[i]);
    EXPECT_NEAR(sounds[i].seconds(), expected[i], 0.1) << i;
    total += sounds[i].seconds();
  }
  EXPECT_NEAR(total, 24.4, 0.1);
  // Playing is what moves the clock here: drawing the screen and waiting at the prompt add nothing
  // to the three durations.
  EXPECT_DOUBLE_EQ(rig.clock.elapsed(), total);
}

TEST_F(Intro, WithoutSoundThePromptComesAtOnce) {
  // Must be set before start(), which plays the tunes.
  rig.game.options.noSound = true;
  start();
  EXPECT_TRUE(rig.speaker.sounds.empty());
  EXPECT_EQ(rig.clock.elapsed(), 0);
  EXPECT_EQ(rig.screen(), kFinishedScreen);
}

// A key pressed during the music is thrown away; the next key answers the
// prompt and the game screen follows.
TEST_F(Intro, KeysPressedDuringTheTunesDoNotAnswerThePrompt) {
  // With tunes of 9.7, 7.0 and 7.7 seconds, 5 falls in the first and 20 in the third. Had the up
  // key been kept, it could have moved the menu cursor away from 1.
  rig.keys.pressAt(5, "x");
  rig.keys.pressAt(20, keys::up);
  rig.keys.type("q");
  start();
  EXPECT_EQ(rig.keys.remaining(), 0u);
  EXPECT_EQ(rig.display.shown.columns(), 80);
  EXPECT_EQ(rig.game.session.menuCursor, 1);
  EXPECT_EQ(rig.row(2), "│► STATUS  │");
  // A fourth sound must exist before index 3 is read. Its start at 24.4 seconds shows that the
  // early keys did not cut the tunes short.
  ASSERT_GT(rig.speaker.sounds.size(), 3u);
  EXPECT_NEAR(rig.speaker.sounds[3].startedAt, 24.4, 0.1);
}

}  // namespace
}  // namespace zarkoven::testing
