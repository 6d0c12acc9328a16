// SPDX-License-Identifier: GPL-2.0-or-later
// The console's waits: each shows the screen, then waits on the platform's
// keyboard, clock or speaker, placed on the clock's timeline.

#include <algorithm>
#include <vector>

#include "console/console.h"

namespace zarkoven {

void Console::present() { platform_.display.present(screen_); }

std::string Console::readKey() {
  present();
  std::string key = platform_.keyboard.readKey();
  keySinceLine_ = true;
  // The player's time is no part of the timeline.
  platform_.clock.restartTimeline();
  return key;
}

void Console::flushKeyboard() { platform_.keyboard.flush(); }

void Console::waitForKey() {
  flushKeyboard();
  readKey();
}

void Console::sleepOrKey(int seconds) {
  present();
  Clock& clock = platform_.clock;
  const double left = clock.extendTimeline(seconds);
  if (platform_.keyboard.waitForKey(std::max(left, 0.0))) clock.restartTimeline();
}

void Console::delaySeconds(float seconds) {
  present();
  // Timed on the timeline, not on the time of day, whose single-precision
  // step grows to 7.8 ms in the evening; the timeline knows no midnight.
  platform_.clock.wait(seconds);
  flushKeyboard();
}

void Console::emptyCount(int steps) {
  present();
  platform_.clock.wait(steps * kEmptyCountStepSeconds);
}

void Console::playTone(float frequency, float ticks) {
  present();
  const Tone tone{frequency, ticks / kTicksPerSecond};
  platform_.speaker.play({&tone, 1}, {});
}

void Console::playTune(std::string_view text) {
  present();
  const std::vector<Tone> tones = music_.compose(text);
  platform_.speaker.play(tones, text);
}

}  // namespace zarkoven
