// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "console/music.h"
#include "platform/platform.h"
#include "platform/text_screen.h"

namespace zarkoven {

// The game's console: a text screen with a position and colours, the output
// rules every layout relies on, and every wait of the game (keys, pauses,
// tones, tunes). Each wait first shows the screen, so the terminal is up to
// date whenever the game stops to wait and at no other time.
class Console {
 public:
  // Seconds per step of the short "empty count" waits of the battle animations.
  // Such a count lasted as long as the machine took to run it; at 2
  // microseconds a step the beam's wipe (80 columns of 150 steps) takes a
  // fortieth of a second, quick yet still seen as a sweep, and the 1750 steps
  // after each half of a HeroBox flash stay short beside its tone.
  static constexpr double kEmptyCountStepSeconds = 2e-6;
  static constexpr double kTicksPerSecond = 18.2;

  explicit Console(Platform& platform);

  TextScreen& screen() { return screen_; }
  const TextScreen& screen() const { return screen_; }

  // Text mode of 80 or 40 columns, cleared in the current colours.
  void setTextMode(int columns);
  void setColor(int foreground);
  void setColor(int foreground, int background);

  void position(int row, int column);
  int row() const { return row_; }
  int column() const { return column_; }

  // Writes the text and leaves the position right after it.
  void print(std::string_view text);
  // Writes the text and moves to column 1 of the next row.
  void printLine(std::string_view text = {});
  // Spaces up to the column before `column`; from the next row when the
  // position is already past it.
  void tab(int column);
  // A whole number right-aligned in `width` columns; a wider number is written
  // in full behind a "%".
  void printNumber(float value, int width);
  void clearScreen();

  // The waits below are placed on the clock's timeline; a key read starts it
  // again from the present.
  std::string readKey();
  void flushKeyboard();
  // The press-any-key wait: keys typed before it never end it.
  void waitForKey();
  // Returns after the seconds or at a key press; the key stays waiting, and
  // the timeline starts again from the key.
  void sleepOrKey(int seconds);
  // A quiet wait by the clock that keys do not shorten; typed keys are thrown
  // away at its end.
  void delaySeconds(float seconds);
  // The short fixed waits of the animations, measured in steps of an empty count.
  void emptyCount(int steps);

  // Sound, always played: the callers decide whether sound is on.
  void playTone(float frequency, float ticks);
  void playTune(std::string_view text);

  void present();

  // Tells the line to a player who does not see the screen. Only a key moves
  // the player on: a line told as Interrupt when no key has been read since
  // the last line waits its turn instead, so that a screen that follows by
  // itself (the command menu after a blow) never cuts short what is still
  // being told.
  void narrate(std::string_view line, Narrator::Urgency urgency);

 private:
  void put(char32_t ch);
  void newLine();

  Platform& platform_;
  TextScreen screen_;
  MusicPlayer music_;
  int row_ = 1;
  int column_ = 1;
  int fg_ = 7;
  int bg_ = 0;
  bool keySinceLine_ = true;
};

}  // namespace zarkoven
