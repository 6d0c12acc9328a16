// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/web_speaker.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

// The page's audio clock in seconds, or -1 while the page may make no sound.
EM_JS(double, pageAudioTime, (), { return zarkovenPage.audioTime(); });
EM_JS(int, pageAudioRate, (), { return zarkovenPage.audioRate(); });
// Schedules the samples, and the audio's suspension once they have been
// followed by `idle` seconds of silence.
EM_JS(void, pageAudioPlay, (const std::int16_t* samples, int count, double at, double idle),
      { zarkovenPage.play(HEAP16.subarray(samples >> 1, (samples >> 1) + count), at, idle); });
// Whether silence has suspended the page's audio.
EM_JS(bool, pageAudioIdle, (), { return zarkovenPage.audioIdle(); });
EM_ASYNC_JS(void, pageAudioWake, (), { await zarkovenPage.wakeAudio(); });

namespace zarkoven::web {
namespace {

// The WAV recording's and the sound device's loudness.
constexpr double kAmplitude = 0.2 * 32767;
// Samples that would start closer to the present than this count as late.
constexpr double kLateSeconds = 0.005;
// A tune is handed to the page in buffers of about this length, so that a
// long one does not take the memory of all its samples at once.
constexpr double kBufferSeconds = 0.25;

}  // namespace

WebSpeaker::WebSpeaker(Timeline& timeline) : timeline_(timeline), scheduled_(timeline) {}

void WebSpeaker::play(std::span<const Tone> tones, std::string_view source) {
  const bool audible =
      std::any_of(tones.begin(), tones.end(), [](const Tone& t) { return playableSeconds(t) > 0; });
  // Resuming is no part of the game's time, as opening a device is not.
  if (audible && pageAudioIdle()) {
    pageAudioWake();
    timeline_.restart();
  }
  scheduled_.play(tones, source);
}

void WebSpeaker::Scheduled::sound(std::span<const Tone> tones, double gapSeconds) {
  const double now = pageAudioTime();
  if (now < 0) return;
  const int rate = pageAudioRate();
  if (!wave_ || wave_->sampleRate() != rate) {
    wave_.emplace(rate, kAmplitude);
    nextFrame_ = 0;
  }
  samples_.clear();
  if (static_cast<double>(nextFrame_) / rate < now + kLateSeconds) {
    nextFrame_ = static_cast<std::int64_t>(std::ceil((now + kLeadSeconds) * rate));
  } else {
    wave_->render(0, gapSeconds, samples_);
  }
  const auto hand = [&] {
    if (samples_.empty()) return;
    pageAudioPlay(samples_.data(), static_cast<int>(samples_.size()),
                  static_cast<double>(nextFrame_) / rate, kIdleSeconds);
    nextFrame_ += static_cast<std::int64_t>(samples_.size());
    samples_.clear();
  };
  const auto buffer = static_cast<std::size_t>(kBufferSeconds * rate);
  for (const Tone& tone : tones) {
    wave_->render(tone.frequency, playableSeconds(tone), samples_);
    if (samples_.size() >= buffer) hand();
  }
  hand();
}

}  // namespace zarkoven::web
