// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/audio/speakers.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/shown_text.h"

namespace zarkoven {
namespace {

// Integral of the unit square wave (+1 for the first half period, -1 for the
// second) from 0 to the phase `p`, 0 <= p < 2.
double squareIntegral(double p) {
  // A whole period integrates to zero, so p = 1.2 counts as 0.2.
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
  // At 44100 Hz two tones of 0.00051 s, 22.491 samples each, end at round(22.491) = 22 and
  // round(44.982) = 45, so the second gets 23.
  const auto end = static_cast<std::uint64_t>(std::llround(elapsed_ * rate_));
  if (end <= samples_) return;
  const std::uint64_t count = end - samples_;
  samples_ = end;
  // Tones the sample rate cannot carry are inaudible anyway.
  const double step = static_cast<double>(frequency) / rate_;
  // Negated so that a NaN frequency gives silence too; a zero step must not reach the division
  // below.
  if (!(step > 0) || step >= 0.5) {
    out.insert(out.end(), count, 0);
    return;
  }
  out.reserve(out.size() + count);
  for (std::uint64_t i = 0; i < count; ++i) {
    // phase_ stays below 1 and step below 0.5, so next is under 1.5 and one subtraction wraps it.
    // From phase 0.4 with step 0.2 the integral is 0.4 at both ends, which gives level 0 across
    // the edge.
    const double next = phase_ + step;
    const double level = (squareIntegral(next) - squareIntegral(phase_)) / step;
    out.push_back(static_cast<std::int16_t>(std::lround(level * amplitude_)));
    phase_ = next >= 1 ? next - 1 : next;
  }
}

void PacedSpeaker::play(std::span<const Tone> tones, std::string_view /*source*/) {
  double total = 0;
  for (const Tone& tone : tones) total += playableSeconds(tone);
  // Leaves lastEnd_ alone, so the next gap still runs from the last call that had a length.
  if (total <= 0) return;
  const double start = timeline_.place(total);
  // Held at zero or more, as a negative gap would take elapsed_ backwards in render().
  sound(tones, lastEnd_ ? std::max(0.0, start - *lastEnd_) : 0);
  lastEnd_ = start + total;
  timeline_.waitForEnd();
}

std::string audioSettingProblem(const char* audioSetting) {
  if (audioSetting == nullptr) return {};
  const std::string_view setting = audioSetting;
  if (setting.empty() || setting == "auto" || setting == "none" || setting.starts_with("wav:")) {
    return {};
  }
  constexpr std::size_t kShownBytes = 40;
  return "ZARKOVEN_AUDIO=" + shownText(setting, kShownBytes) +
         " ignorado: os valores são auto, none e wav:ARQUIVO; o jogo segue com auto, o som do "
         "dispositivo.";
}

}  // namespace zarkoven
