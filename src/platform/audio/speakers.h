// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/system/system_clock.h"

namespace zarkoven {

// A tone's length as the speakers use it: negative, NaN or infinite lengths
// count as nothing, so a bad value can neither hang the game nor fill a disk.
double playableSeconds(const Tone& tone);

// Square-wave samples for a stream of tones. The phase runs on from one tone to
// the next (a silence holds it), so notes join without clicks; each transition
// sample is the average of the wave over its interval, which keeps the high
// tones from sounding harsh. Sample counts are rounded on the running total, so
// a long sequence of short tones keeps its exact length.
class SquareWave {
 public:
  SquareWave(int sampleRate, double amplitude);

  // Appends `seconds` of the tone (frequency 0: silence) to `out`.
  void render(float frequency, double seconds, std::vector<std::int16_t>& out);

  int sampleRate() const { return rate_; }
  // Samples rendered since the start.
  std::uint64_t samples() const { return samples_; }

 private:
  int rate_;
  double amplitude_;
  double phase_ = 0;
  double elapsed_ = 0;
  std::uint64_t samples_ = 0;
};

// The timing every speaker shares: each call is placed on the clock's timeline
// (see Clock) and play() returns when it has been played there. A call that
// comes late (a busy machine) still starts where the previous wait or sound
// ended, so the sound stays gapless and the waits after it catch up.
class PacedSpeaker : public Speaker {
 public:
  explicit PacedSpeaker(Timeline& timeline) : timeline_(timeline) {}

  void play(std::span<const Tone> tones, std::string_view source) final;

 protected:
  // Produces the tones. `gapSeconds` is the time on the timeline since the
  // previous call's tones ended (0 for the first call): the silence between
  // the two.
  virtual void sound(std::span<const Tone> tones, double gapSeconds) = 0;

  Timeline& timeline() { return timeline_; }

 private:
  Timeline& timeline_;
  std::optional<double> lastEnd_;
};

// No sound, the same waits: the game's timing does not depend on the device.
class SilentSpeaker : public PacedSpeaker {
 public:
  using PacedSpeaker::PacedSpeaker;

 protected:
  void sound(std::span<const Tone>, double) override {}
};

// The sound device, opened when the first tone is played, so that a game that
// never plays one (the usage text, Escape at the start prompt) never loads the
// audio library. Silence, with the same waits, when no device opens.
class DeviceSpeaker : public Speaker {
 public:
  // Opens the device for the first tone; nullptr when none opens.
  using Opener = std::function<std::unique_ptr<Speaker>(Timeline&)>;

  // The device through SDL.
  explicit DeviceSpeaker(Timeline& timeline);
  // The device a test's opener gives.
  DeviceSpeaker(Timeline& timeline, Opener open) : timeline_(timeline), open_(std::move(open)) {}

  void play(std::span<const Tone> tones, std::string_view source) override;

  // The speaker behind it; nullptr until the first tone.
  Speaker* opened() const { return speaker_.get(); }

 private:
  Timeline& timeline_;
  Opener open_;
  std::unique_ptr<Speaker> speaker_;
};

// The speaker for the ZARKOVEN_AUDIO setting (nullptr when unset): unset,
// "auto" or anything unknown: the sound device through SDL from the first
// tone on, or silence when there is none; "none": silence; "wav:PATH": a
// recording in a WAV file at PATH, or silence when the file cannot be created
// (recordingProblem() then says why).
std::unique_ptr<Speaker> makeSpeaker(SystemClock& clock, const char* audioSetting);

// One line for standard error when ZARKOVEN_AUDIO is set to a value that
// makeSpeaker() does not know, naming it and the values it knows; empty for
// those values, unset and empty.
std::string audioSettingProblem(const char* audioSetting);

// Why the speaker's recording stopped, for one line on standard error at the
// end; empty when it did not (and for every speaker that does not record).
std::string recordingProblem(const Speaker& speaker);

}  // namespace zarkoven
