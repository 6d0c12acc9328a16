// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "console/boxes.h"
#include "console/music.h"
#include "console/numbers.h"
#include "support/rig.h"

namespace zarkoven::testing {
namespace {

// A tie goes to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. 2.5000002f is
// just above the tie and must reach 3. floorOf goes towards minus infinity, so -0.5 gives -1, not
// 0.
TEST(Numbers, RoundsHalvesToEvenAndFloorsDown) {
  EXPECT_EQ(roundHalfEven(0.5f), 0);
  EXPECT_EQ(roundHalfEven(1.5f), 2);
  EXPECT_EQ(roundHalfEven(2.5f), 2);
  EXPECT_EQ(roundHalfEven(-2.5f), -2);
  EXPECT_EQ(roundHalfEven(2.5000002f), 3);
  EXPECT_EQ(floorOf(-0.5f), -1);
  EXPECT_EQ(floorOf(9.99f), 9);
  EXPECT_EQ(numberText(0), "0");
  // Negative zero prints without its sign.
  EXPECT_EQ(numberText(-0.0f), "0");
  EXPECT_EQ(numberText(-50), "-50");
  EXPECT_EQ(numberText(16777216.0f), "16777216");
  // The largest floats, whose digits are far more than 64 bits hold.
  EXPECT_EQ(numberText(1e30f), "1000000015047466219876688855040");
  EXPECT_EQ(numberText(-3.4028235e38f), "-340282346638528859811704183484516925440");
}

// The sign takes up a column too: -1000 needs five characters, so in a width of 4 it becomes
// "%-1000". An overflowing number is printed whole behind the percent sign, so the field grows
// wider than asked and pushes along whatever follows it.
TEST(NumberField, RightAlignsAndOverflowsBehindPercent) {
  struct Case {
    float value;
    int width;
    const char* text;
  } cases[] = {
      {16, 4, "  16"},   {0, 4, "   0"},       {9999, 4, "9999"},       {10000, 4, "%10000"},
      {-50, 5, "  -50"}, {-1000, 4, "%-1000"}, {1234567, 7, "1234567"}, {12345678, 7, "%12345678"},
  };
  for (const Case& c : cases) EXPECT_EQ(numberField(c.value, c.width), c.text) << c.value;
}

// The drawing rules, read from the console's grid before anything is shown.
class ConsoleTest : public ::testing::Test {
 protected:
  std::string row(int r) const { return rig.grid().rowText(r); }
  const Cell& cell(int r, int c) const { return rig.grid().at(r, c); }
  std::string screen() const { return rig.grid().toText(); }

  // The rig must stay declared before console: members are initialised in declaration order, and
  // the reference binds to an object inside the rig.
  Rig rig;
  Console& console = rig.game.console;
};

TEST_F(ConsoleTest, PrintLineKeepsTheRestOfTheRowAndMovesToTheNextRow) {
  console.position(3, 1);
  console.print("XXXXXXXXXX");
  console.position(3, 2);
  console.printLine("ab");
  console.print("c");
  EXPECT_EQ(row(3), "XabXXXXXXX");
  EXPECT_EQ(row(4), "c");
}

// Ten characters from column 71 end exactly in column 80. The wrap this causes and the line end of
// printLine must count as one move, or "next" would land on row 3.
TEST_F(ConsoleTest, TextEndingInTheLastColumnMovesOnOnlyOneRow) {
  console.position(1, 71);
  console.printLine("0123456789");
  console.print("next");
  EXPECT_EQ(row(2), "next");
  console.position(5, 79);
  console.print("abcd");
  EXPECT_EQ(row(6), "cd");
}

// After "│ AB" the cursor is in column 5, so tab(10) fills columns 5 to 9 and the bar lands in
// column 10. The frame character counts as one column, however many bytes it has in the source. A
// cursor already past the target goes to that column one row down; one exactly on it stays put.
TEST_F(ConsoleTest, TabFillsUpToTheColumnOrStartsAfreshOnTheNextRow) {
  console.position(1, 1);
  console.print("│ AB");
  console.tab(10);
  console.print("│");
  EXPECT_EQ(row(1), "│ AB     │");
  EXPECT_EQ(console.column(), 11);
  console.position(2, 1);
  console.print("0123456789ABC");
  console.tab(5);
  EXPECT_EQ(console.row(), 3);
  EXPECT_EQ(console.column(), 5);
  console.position(4, 5);
  console.tab(5);
  EXPECT_EQ(console.row(), 4);
  EXPECT_EQ(console.column(), 5);
}

TEST_F(ConsoleTest, WritesInTheCurrentColoursAndClearsInThem) {
  console.setColor(12, 1);
  console.position(2, 2);
  console.print("►");
  // The cell holds the glyph as the character code 16, followed by the text colour and the
  // background.
  EXPECT_EQ(cell(2, 2), (Cell{16, 12, 1}));
  console.setColor(15, 0);
  console.clearScreen();
  EXPECT_EQ(cell(2, 2), (Cell{' ', 15, 0}));
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 1);
}

// The second name is shorter than the first, so the composed row has to be padded to the full 20
// columns inside the frame, or the tail of "GOBLIN DEFENDE O" would remain.
TEST_F(ConsoleTest, MessageBoxComposesRowsAndBlanksWhatALongerTextLeft) {
  MessageBox::show(console, MessageRow::composed("GOBLIN DEFENDE O"), "│ ATAQUE DE VYRA     │");
  MessageBox::show(console, MessageRow::composed("GOSMA"), "│ MORREU             │");
  EXPECT_EQ(row(20), std::string(28, ' ') + "┌────────────────────┐");
  EXPECT_EQ(row(21), std::string(28, ' ') + "│ GOSMA              │");
  EXPECT_EQ(row(22), std::string(28, ' ') + "│ MORREU             │");
  EXPECT_EQ(row(23), std::string(28, ' ') + "└────────────────────┘");
  MessageBox::clear(console);
  EXPECT_EQ(screen(), "");
  // A text given as a fixed row must bring its whole frame.
  EXPECT_DEATH(MessageBox::show(console, "GOSMA", "│ MORREU             │"), "framed");
}

TEST_F(ConsoleTest, HeroBoxShowsHitPointsInFourColumns) {
  rig.game.hero.hp = 16;
  drawHeroBox(console, rig.game.hero.hp);
  EXPECT_EQ(screen(), std::string(18, '\n') +
                          "┌──────────┐\n"
                          "│   VYRA   │\n"
                          "│          │\n"
                          "│ HP    16 │\n"
                          "└──────────┘\n");
  rig.game.hero.hp = 218;
  drawHeroBox(console, rig.game.hero.hp);
  EXPECT_EQ(row(22), "│ HP   218 │");
}

// The key at 0.5 cuts the two-second wait short but stays queued for readKey. Once it has been
// read, the second wait runs its full length, to 2.5.
TEST_F(ConsoleTest, SleepOrKeyEndsAtAKeyAndLeavesItWaiting) {
  rig.keys.pressAt(0.5, "x");
  console.sleepOrKey(2);
  EXPECT_DOUBLE_EQ(rig.clock.elapsed(), 0.5);
  EXPECT_EQ(console.readKey(), "x");
  console.sleepOrKey(2);
  EXPECT_DOUBLE_EQ(rig.clock.elapsed(), 2.5);
}

// The press-any-key wait, alone or after a message.
TEST(PressAnyKey, KeysTypedBeforeTheWaitNeverEndIt) {
  const std::pair<std::string, std::function<void(Console&)>> waits[] = {
      {"waitForKey", [](Console& console) { console.waitForKey(); }},
      {"showAndWait", [](Console& console) {
         MessageBox::showAndWait(console, "│ OBRIGADO!          │", "│                    │");
       }}};
  for (const auto& [name, wait] : waits) {
    Rig rig;
    rig.keys.pressAt(0.1, "a");
    rig.keys.pressAt(5, "b");
    // Moves the clock past the first key, so "a" is already pending when the wait starts. The wait
    // must drop it and end at "b", which it also consumes, unlike sleepOrKey.
    rig.clock.advance(1);
    wait(rig.game.console);
    EXPECT_DOUBLE_EQ(rig.clock.elapsed(), 5) << name;
    EXPECT_EQ(rig.keys.remaining(), 0u) << name;
  }
}

TEST_F(ConsoleTest, DelaySecondsIsNotShortenedByKeysAndThrowsThemAway) {
  rig.keys.pressAt(0.05, "a");
  console.delaySeconds(0.15f);
  EXPECT_NEAR(rig.clock.elapsed(), 0.15, 5e-3);
  EXPECT_EQ(rig.keys.remaining(), 0u);
}

TEST(DelaySeconds, WaitsTheSameAcrossMidnight) {
  // The rig starts 0.05 seconds before the end of the day, so the delay spans the moment when a
  // count of seconds since midnight falls back to zero.
  Rig rig(86400 - 0.05);
  rig.game.console.delaySeconds(0.15f);
  EXPECT_NEAR(rig.clock.elapsed(), 0.15, 2e-2);
}

TEST(Music, NoteLengthsFollowTempoAndLengthWithSevenEighthsArticulation) {
  MusicPlayer player;
  const auto tones = player.compose("T255O1L15ABCABCABEDCB");
  ASSERT_EQ(tones.size(), 24u);
  // A whole note lasts 240 / tempo seconds, here divided by 15. Each of the 12 notes yields two
  // tones, 7/8 sound and 1/8 silence at frequency 0, hence 24.
  const double note = 240.0 / (255 * 15);
  EXPECT_NEAR(tones[0].seconds + tones[1].seconds, note, 1e-12);
  EXPECT_NEAR(tones[0].seconds, note * 7 / 8, 1e-12);
  EXPECT_EQ(tones[1].frequency, 0);
  EXPECT_NEAR(tones[0].frequency, 55.0, 1e-3);     // A of octave 1
  EXPECT_NEAR(tones[4].frequency, 32.7032, 1e-3);  // C of octave 1
  EXPECT_NEAR(player.compose("O4C")[0].frequency, 261.6256, 1e-3);
  EXPECT_NEAR(player.compose("O2D#")[0].frequency, 77.7817, 1e-3);
}

TEST(Music, SettingsPersistFromOneTuneToTheNext) {
  MusicPlayer player;
  EXPECT_EQ(player.settings(), (MusicPlayer::Settings{120, 4, 4}));
  player.compose("T255O4L40CDEFGGAAABBBBBP3O2L20CEDCDFEDEGFEFAGFGBAGABBBBBB");
  EXPECT_EQ(player.settings(), (MusicPlayer::Settings{255, 2, 20}));
  // A pause is a single silent tone without the 7/8 split: 240 / (255 * 3) seconds. Neither its
  // length nor the 4 in "C4" replaces the stored L20.
  const auto pause = player.compose("P3");
  ASSERT_EQ(pause.size(), 1u);
  EXPECT_NEAR(pause[0].seconds, 240.0 / 765, 1e-12);
  EXPECT_EQ(pause[0].frequency, 0);
  EXPECT_NEAR(player.compose("C")[0].seconds, 240.0 / (255 * 20) * 7 / 8, 1e-12);
  const auto explicitLength = player.compose("C4");
  EXPECT_NEAR(explicitLength[0].seconds + explicitLength[1].seconds, 60.0 / 255, 1e-12);
}

TEST(Music, TextOutsideTheNotationIsRefusedAndChangesNothing) {
  MusicPlayer player;
  for (const char* bad : {"X", "T300", "T", "O7", "L0", "L65", "P0", "C65", "MS", "c", "T120 C"}) {
    EXPECT_THROW(player.compose(bad), std::invalid_argument) << bad;
  }
  // T200 and O3 are valid on their own, yet the X after them must keep both from taking effect.
  EXPECT_THROW(player.compose("T200O3X"), std::invalid_argument);
  EXPECT_EQ(player.settings(), (MusicPlayer::Settings{120, 4, 4}));
}

TEST_F(ConsoleTest, TonesLastTheirTicksAndTunesAreRecordedWhole) {
  console.playTone(1000, 6);
  console.playTune("T255O1L15ABCABCABEDCB");
  ASSERT_EQ(rig.speaker.sounds.size(), 2u);
  EXPECT_NEAR(rig.speaker.sounds[0].seconds(), 6 / 18.2, 1e-9);
  EXPECT_EQ(rig.speaker.sounds[1].source, "T255O1L15ABCABCABEDCB");
  // Both calls hold the clock until their sound is over: 6 ticks at 18.2 per second, then 12 notes
  // including their silent eighths.
  EXPECT_NEAR(rig.clock.elapsed(), 6 / 18.2 + 12 * 240.0 / (255 * 15), 1e-9);
}

}  // namespace
}  // namespace zarkoven::testing
