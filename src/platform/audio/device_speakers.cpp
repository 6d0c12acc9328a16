// SPDX-License-Identifier: GPL-2.0-or-later
// The speakers that reach a device or a file, chosen by the audio setting.
// They live apart from the square wave and the pacing, which the browser
// builds without SDL.

#include <algorithm>
#include <string>
#include <utility>

#include "platform/audio/sdl_speaker.h"
#include "platform/audio/speakers.h"
#include "platform/audio/wav_speaker.h"

namespace zarkoven {

DeviceSpeaker::DeviceSpeaker(Timeline& timeline)
    : DeviceSpeaker(timeline,
                    [](Timeline& t) -> std::unique_ptr<Speaker> { return SdlSpeaker::open(t); }) {}

void DeviceSpeaker::play(std::span<const Tone> tones, std::string_view source) {
  if (!speaker_) {
    const bool audible = std::any_of(tones.begin(), tones.end(),
                                     [](const Tone& t) { return playableSeconds(t) > 0; });
    if (!audible) return;
    // The tones take their place on the timeline before the device opens (a
    // sound server's handshake takes some milliseconds), so that the wait
    // after them catches the open up as it catches up a late wake-up and the
    // screen that follows is on time; the sound lags by the open, as it does
    // by the lead. An open longer than the catch-up limit starts the timeline
    // afresh, as any stop does.
    timeline_.place(0);
    speaker_ = open_(timeline_);
    if (!speaker_) speaker_ = std::make_unique<SilentSpeaker>(timeline_);
  }
  speaker_->play(tones, source);
}

std::unique_ptr<Speaker> makeSpeaker(SystemClock& clock, const char* audioSetting) {
  Timeline& timeline = clock.timeline();
  const std::string_view setting = audioSetting ? audioSetting : "auto";
  if (setting == "none") return std::make_unique<SilentSpeaker>(timeline);
  constexpr std::string_view kWavPrefix = "wav:";
  if (setting.starts_with(kWavPrefix)) {
    const std::string path(setting.substr(kWavPrefix.size()));
    std::string problem;
    if (auto wav = WavSpeaker::create(timeline, path, problem)) return wav;
    return std::make_unique<UnopenedRecording>(timeline, std::move(problem));
  }
  return std::make_unique<DeviceSpeaker>(timeline);
}

std::string recordingProblem(const Speaker& speaker) {
  if (const auto* wav = dynamic_cast<const WavSpeaker*>(&speaker)) return wav->problem();
  if (const auto* unopened = dynamic_cast<const UnopenedRecording*>(&speaker)) {
    return unopened->problem();
  }
  return {};
}

}  // namespace zarkoven
