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

void DeviceSpeaker::play(std::span<const Tone> tones, std::string_view source) {
  if (!speaker_) {
    const bool audible = std::any_of(tones.begin(), tones.end(),
                                     [](const Tone& t) { return playableSeconds(t) > 0; });
    if (!audible) return;
    speaker_ = SdlSpeaker::open(timeline_);
    if (!speaker_) speaker_ = std::make_unique<SilentSpeaker>(timeline_);
    // Opening the device is no part of the game's time: the tones start from
    // the present rather than rushing to make up for it.
    timeline_.restart();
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
