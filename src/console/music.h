// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace zarkoven {

// The tune notation: T(tempo) O(octave) L(length) P(pause) and the notes A-G
// with an optional sharp and length. The settings carry over from one tune to
// the next for the whole run, so a tune that sets no tempo plays at the tempo
// the previous one left.
class MusicPlayer {
 public:
  struct Settings {
    int tempo = 120;
    int octave = 4;
    int length = 4;
    friend bool operator==(const Settings&, const Settings&) = default;
  };

  // The tones of a tune; updates the settings. Text outside the notation is a
  // programming error and throws std::invalid_argument naming the position.
  std::vector<Tone> compose(std::string_view text);

  const Settings& settings() const { return settings_; }

 private:
  Settings settings_;
};

// Equal temperament, A of octave 4 at 440 Hz; octave 4 starts at the C below
// it. `semitone` counts from C (0) to B (11).
float noteFrequency(int octave, int semitone);

// Length in seconds of a note or pause of length n at tempo t: 240 / (t n).
double noteSeconds(int tempo, int length);

}  // namespace zarkoven
