#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/speakers.h"

namespace zarkoven {

// Plays the tones on the sound device through SDL's audio queue. The device is
// fed only what is being played plus a lead of kLeadSeconds, so the sound stays
// a few hundredths of a second behind the screen.
class SdlSpeaker : public PacedSpeaker {
 public:
  // Silence queued ahead of the tones when the queue has run dry, so that the
  // device does not run out between two calls that join.
  static constexpr double kLeadSeconds = 0.020;

  // nullptr when SDL's audio cannot start or no device opens.
  static std::unique_ptr<SdlSpeaker> open(MonotonicTime& time);
  // Lets the sound still queued (the lead behind the last play()) finish
  // before the device closes, so the game's last tune is not cut short; not
  // when a termination signal is ending the program.
  ~SdlSpeaker() override;

  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

 protected:
  void sound(std::span<const Tone> tones, double gapSeconds, bool joined) override;

 private:
  SdlSpeaker(MonotonicTime& time, std::uint32_t device, int sampleRate, double bufferSeconds);

  std::uint32_t device_;
  // What the device holds beyond SDL's queue.
  double bufferSeconds_;
  SquareWave wave_;
  std::vector<std::int16_t> samples_;
};

}  // namespace zarkoven
