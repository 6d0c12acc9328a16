#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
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

// The timing every speaker shares: play() returns when the tones have been
// played, measured on the steady clock. Consecutive calls are placed end to end
// on a running deadline, so a sequence of single tones does not drift by the
// time the game spends between them; a call that comes later than
// kJoinTolerance after the previous one ended starts from the present instead,
// and the time in between was a silence. The tolerance stays below the
// shortest pause the game makes between two tones (3.5 ms in the flashing
// boxes), so that no such pause is mistaken for lateness and played away.
class PacedSpeaker : public Speaker {
 public:
  static constexpr double kJoinTolerance = 0.002;

  explicit PacedSpeaker(MonotonicTime& time) : time_(time) {}

  void play(std::span<const Tone> tones, std::string_view source) final;

 protected:
  // Produces the tones, which begin now. `gapSeconds` is the silence since the
  // previous play() ended (0 for the first call and for a call that joins the
  // previous one); `joined` tells that the tones follow the previous ones
  // without a break.
  virtual void sound(std::span<const Tone> tones, double gapSeconds, bool joined) = 0;

  MonotonicTime& time() { return time_; }

 private:
  MonotonicTime& time_;
  std::optional<double> deadline_;
};

// No sound, the same waits: the game's timing does not depend on the device.
class SilentSpeaker : public PacedSpeaker {
 public:
  using PacedSpeaker::PacedSpeaker;

 protected:
  void sound(std::span<const Tone>, double, bool) override {}
};

// The speaker for the ZARKOVEN_AUDIO setting (nullptr when unset): unset,
// "auto" or anything unknown: the sound device through SDL, or silence when
// there is none; "none": silence; "wav:PATH": a recording in a WAV file at
// PATH, or silence when the file cannot be created.
std::unique_ptr<Speaker> makeSpeaker(SystemClock& clock, const char* audioSetting);

}  // namespace zarkoven
