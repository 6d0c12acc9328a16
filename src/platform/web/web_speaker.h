// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/audio/speakers.h"

namespace zarkoven::web {

// The speaker through the page's Web Audio: the tones of each call rendered
// as the WAV recording's square wave and scheduled on the audio clock right
// after the previous call's, with the silence between the two as on the
// timeline. When nothing is left to play, the next tones start a short lead
// after the present. Until the player's first key lets the page make sound
// the tones are silent, with the same timing. After kIdleSeconds of silence
// the page suspends its audio, so that the browser's audio thread idles as a
// closed sound device does; the next tones resume it, and start from the
// present as tones do after a device has been opened.
class WebSpeaker : public Speaker {
 public:
  // Silence ahead of tones that start from a quiet speaker, so that the
  // audio clock does not reach them before they are scheduled, nor the
  // next ones when a wait ends a frame late. Short, since the browser's own
  // output latency comes on top of it.
  static constexpr double kLeadSeconds = 0.020;
  // The native device's idle time before it is closed.
  static constexpr double kIdleSeconds = 3;

  explicit WebSpeaker(Timeline& timeline);

  void play(std::span<const Tone> tones, std::string_view source) override;

 private:
  class Scheduled : public PacedSpeaker {
   public:
    using PacedSpeaker::PacedSpeaker;

   protected:
    void sound(std::span<const Tone> tones, double gapSeconds) override;

   private:
    std::optional<SquareWave> wave_;
    // Where the next samples go on the audio clock, in its samples.
    std::int64_t nextFrame_ = 0;
    std::vector<std::int16_t> samples_;
  };

  Timeline& timeline_;
  Scheduled scheduled_;
};

}  // namespace zarkoven::web
