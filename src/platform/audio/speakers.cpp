#include "platform/audio/speakers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/sdl_speaker.h"
#include "platform/audio/wav_speaker.h"

namespace zarkoven {
namespace {

// Integral of the unit square wave (+1 for the first half period, -1 for the
// second) from 0 to the phase `p`, 0 <= p < 2.
double squareIntegral(double p) {
  const double f = p >= 1 ? p - 1 : p;
  return f < 0.5 ? f : 1 - f;
}

}  // namespace

double playableSeconds(const Tone& tone) {
  return std::isfinite(tone.seconds) && tone.seconds > 0 ? tone.seconds : 0;
}

SquareWave::SquareWave(int sampleRate, double amplitude)
    : rate_(sampleRate), amplitude_(amplitude) {}

void SquareWave::render(float frequency, double seconds, std::vector<std::int16_t>& out) {
  elapsed_ += seconds;
  const auto end = static_cast<std::uint64_t>(std::llround(elapsed_ * rate_));
  if (end <= samples_) return;
  const std::uint64_t count = end - samples_;
  samples_ = end;
  // Tones the sample rate cannot carry are inaudible anyway.
  const double step = static_cast<double>(frequency) / rate_;
  if (!(step > 0) || step >= 0.5) {
    out.insert(out.end(), count, 0);
    return;
  }
  out.reserve(out.size() + count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const double next = phase_ + step;
    const double level = (squareIntegral(next) - squareIntegral(phase_)) / step;
    out.push_back(static_cast<std::int16_t>(std::lround(level * amplitude_)));
    phase_ = next >= 1 ? next - 1 : next;
  }
}

void PacedSpeaker::play(std::span<const Tone> tones, std::string_view /*source*/) {
  double total = 0;
  for (const Tone& tone : tones) total += playableSeconds(tone);
  if (total <= 0) return;
  const double now = time_.monotonicSeconds();
  double start = now;
  double gap = 0;
  bool joined = false;
  if (deadline_) {
    const double late = now - *deadline_;
    joined = late <= kJoinTolerance;
    if (joined) {
      start = *deadline_;
    } else {
      gap = late;
    }
  }
  sound(tones, gap, joined);
  deadline_ = start + total;
  time_.sleepUntil(*deadline_);
}

std::unique_ptr<Speaker> makeSpeaker(SystemClock& clock, const char* audioSetting) {
  const std::string_view setting = audioSetting ? audioSetting : "auto";
  if (setting == "none") return std::make_unique<SilentSpeaker>(clock);
  constexpr std::string_view kWavPrefix = "wav:";
  if (setting.starts_with(kWavPrefix)) {
    const std::string path(setting.substr(kWavPrefix.size()));
    if (auto wav = WavSpeaker::create(clock, path)) return wav;
    return std::make_unique<SilentSpeaker>(clock);
  }
  if (auto sdl = SdlSpeaker::open(clock)) return sdl;
  return std::make_unique<SilentSpeaker>(clock);
}

}  // namespace zarkoven
