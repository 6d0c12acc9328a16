// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/speakers.h"

namespace zarkoven {

namespace sdl {
struct Functions;
}

// Plays the tones on the sound device through SDL, which is loaded at run time
// when the first device opens. The device is fed only what is being played
// plus a lead of kLeadSeconds, so the sound stays a few hundredths of a second
// behind the screen. When nothing is left to play the audio thread sleeps
// until the next tones: an idle device costs no wake-ups. After
// kIdleCloseSeconds of silence the device is closed, so that the sound server
// idles too; the next tone opens it again, at its place on the timeline.
class SdlSpeaker : public PacedSpeaker {
 public:
  // Silence queued ahead of the tones when the device has run dry, so that it
  // does not run out again before the tones that follow.
  static constexpr double kLeadSeconds = 0.020;
  // A device left open keeps PulseAudio or PipeWire waking hundreds of times
  // a second even while it runs dry; a menu waiting for a key closes it after
  // this much silence.
  static constexpr double kIdleCloseSeconds = 3;

  // What the speaker shares with SDL's audio thread and its own closer.
  struct Feed {
    std::mutex mutex;
    // The audio thread's wake-up: tones queued, or the device closing.
    std::condition_variable wake;
    // The closer's: the device has been silent long enough, or the speaker is
    // going away.
    std::condition_variable idle;
    std::deque<std::int16_t> samples;
    int silentBuffers = 0;
    // When the device ran dry, on `time`.
    double dryAt = 0;
    bool closeWanted = false;
    // The device is being closed: the audio thread returns at once.
    bool stop = false;
    // The speaker is going away: the closer ends.
    bool quit = false;
    // The audio thread sleeps for want of tones.
    bool asleep = false;
    MonotonicTime* time = nullptr;
    double idleCloseSeconds = kIdleCloseSeconds;
  };

  // nullptr when SDL is not installed, its audio cannot start or no device
  // opens.
  static std::unique_ptr<SdlSpeaker> open(Timeline& timeline);
  // The same on the given SDL functions (a test's stand-ins), closing the idle
  // device after `idleCloseSeconds`.
  static std::unique_ptr<SdlSpeaker> open(Timeline& timeline, const sdl::Functions& sdl,
                                          double idleCloseSeconds);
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
  SdlSpeaker(Timeline& timeline, const sdl::Functions& sdl, double idleCloseSeconds);
  // Opens the device at the rate of the first one (any rate the first time);
  // false when none opens.
  bool openDevice();
  void closeDevice();
  // The closer's thread: closes the device each time the audio thread finds it
  // idle for long enough.
  void closeWhenIdle();
  std::size_t queuedSamples();

  const sdl::Functions& sdl_;
  // Held while the device opens, closes or is fed, so that the closer never
  // closes it under new tones.
  std::mutex deviceMutex_;
  std::uint32_t device_ = 0;
  int sampleRate_ = 0;
  // What the device holds beyond the feed.
  double bufferSeconds_ = 0;
  // Made anew at the rate of the first device.
  SquareWave wave_{44100, 0};
  std::vector<std::int16_t> samples_;
  std::unique_ptr<Feed> feed_;
  std::thread closer_;
};

}  // namespace zarkoven
