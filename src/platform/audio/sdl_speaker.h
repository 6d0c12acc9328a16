// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/speakers.h"

namespace zarkoven {

// Plays the tones on the sound device through SDL, which is loaded at run time
// when the first device opens. The device is fed only what is being played
// plus a lead of kLeadSeconds, so the sound stays a few hundredths of a second
// behind the screen. When nothing is left to play the audio thread sleeps
// until the next tones: an idle device costs no wake-ups.
class SdlSpeaker : public PacedSpeaker {
 public:
  // Silence queued ahead of the tones when the device has run dry, so that it
  // does not run out again before the tones that follow.
  static constexpr double kLeadSeconds = 0.020;

  // The samples waiting for the device, shared with SDL's audio thread.
  struct Feed {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::int16_t> samples;
    int silentBuffers = 0;
    bool closing = false;
    // The audio thread sleeps for want of tones.
    bool idle = false;
  };

  // nullptr when SDL is not installed, its audio cannot start or no device
  // opens.
  static std::unique_ptr<SdlSpeaker> open(Timeline& timeline);
  // Lets the sound still queued (the lead behind the last play()) finish
  // before the device closes, so the game's last tune is not cut short; not
  // when a termination signal is ending the program. Quits only SDL's audio:
  // a window may still be using SDL.
  ~SdlSpeaker() override;

  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  // True once everything queued has been played and the audio thread sleeps
  // until the next tones.
  bool idle();

 protected:
  void sound(std::span<const Tone> tones, double gapSeconds) override;

 private:
  SdlSpeaker(Timeline& timeline, std::uint32_t device, int sampleRate, double bufferSeconds,
             std::unique_ptr<Feed> feed);
  std::size_t queuedSamples();

  std::uint32_t device_;
  // What the device holds beyond the feed.
  double bufferSeconds_;
  SquareWave wave_;
  std::vector<std::int16_t> samples_;
  std::unique_ptr<Feed> feed_;
};

}  // namespace zarkoven
