// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/audio/sdl_speaker.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/sdl/sdl_library.h"
#include "platform/system/signals.h"

namespace zarkoven {
namespace {

constexpr double kAmplitude = 0.2 * 32767;
// A device that stops taking samples must not hold up the end of the program.
constexpr double kDrainLimit = 0.25;

// The sound libraries below SDL print their complaints (a missing device, a
// bad configuration) to stderr, which is the game's screen.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

// Buffers of silence the device plays after the last sample before its thread
// sleeps: the last tones are then surely out of SDL's hands.
constexpr int kSilentBuffersBeforeIdle = 2;

// Runs on SDL's audio thread. Pausing the device would not stop that thread
// (a paused SDL 2 device still wakes for every buffer, about 86 times a
// second), so when there is nothing left to play it sleeps here instead, until
// the next tones or the close; once it has slept the idle time on the clock it
// asks the closer to close the device.
void SDLCALL feedDevice(void* userdata, Uint8* stream, int length) {
  auto& feed = *static_cast<SdlSpeaker::Feed*>(userdata);
  std::unique_lock lock(feed.mutex);
  while (!feed.stop && feed.samples.empty() && feed.silentBuffers >= kSilentBuffersBeforeIdle) {
    feed.asleep = true;
    if (feed.closeWanted) {
      feed.wake.wait(lock);
      continue;
    }
    const double left = feed.dryAt + feed.idleCloseSeconds - feed.time->monotonicSeconds();
    if (left <= 0) {
      feed.closeWanted = true;
      feed.idle.notify_one();
      continue;
    }
    feed.wake.wait_for(lock, std::chrono::duration<double>(left));
  }
  feed.asleep = false;
  const std::size_t wanted = static_cast<std::size_t>(length) / 2;
  const std::size_t taken = std::min(wanted, feed.samples.size());
  for (std::size_t i = 0; i < taken; ++i) {
    const std::int16_t sample = feed.samples[i];
    std::memcpy(stream + 2 * i, &sample, 2);
  }
  std::memset(stream + 2 * taken, 0, 2 * (wanted - taken));
  feed.samples.erase(feed.samples.begin(), feed.samples.begin() + static_cast<long>(taken));
  feed.silentBuffers = taken == 0 ? feed.silentBuffers + 1 : 0;
  if (feed.silentBuffers == kSilentBuffersBeforeIdle) feed.dryAt = feed.time->monotonicSeconds();
}

void sleepFor(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

std::unique_ptr<SdlSpeaker> SdlSpeaker::open(Timeline& timeline) {
  return open(timeline, sdl::functions(), kIdleCloseSeconds);
}

std::unique_ptr<SdlSpeaker> SdlSpeaker::open(Timeline& timeline, const sdl::Functions& sdl,
                                             double idleCloseSeconds) {
  {
    QuietStderr quiet;
    if (!sdl.audio) return nullptr;
    // The game handles its own termination signals.
    sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl.SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "ZARKOVEN");
    const signals::BlockedForNewThreads blocked;
    if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  }
  std::unique_ptr<SdlSpeaker> speaker(new SdlSpeaker(timeline, sdl, idleCloseSeconds));
  if (!speaker->openDevice()) return nullptr;
  const signals::BlockedForNewThreads blocked;
  speaker->closer_ = std::thread([s = speaker.get()] { s->closeWhenIdle(); });
  return speaker;
}

SdlSpeaker::SdlSpeaker(Timeline& timeline, const sdl::Functions& sdl, double idleCloseSeconds)
    : PacedSpeaker(timeline), sdl_(sdl), feed_(std::make_unique<Feed>()) {
  feed_->time = &timeline.time();
  feed_->idleCloseSeconds = idleCloseSeconds;
}

bool SdlSpeaker::openDevice() {
  {
    std::lock_guard lock(feed_->mutex);
    feed_->stop = false;
    feed_->closeWanted = false;
    feed_->silentBuffers = 0;
  }
  SDL_AudioSpec wanted{};
  // Reopened after an idle close, the device keeps the rate of the samples
  // already made for it.
  wanted.freq = sampleRate_ > 0 ? sampleRate_ : 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;
  wanted.callback = feedDevice;
  wanted.userdata = feed_.get();
  SDL_AudioSpec obtained{};
  QuietStderr quiet;
  const signals::BlockedForNewThreads blocked;
  const SDL_AudioDeviceID device = sdl_.SDL_OpenAudioDevice(
      nullptr, 0, &wanted, &obtained, sampleRate_ > 0 ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0 || obtained.freq <= 0) {
    if (device != 0) sdl_.SDL_CloseAudioDevice(device);
    return false;
  }
  device_ = device;
  if (sampleRate_ == 0) {
    sampleRate_ = obtained.freq;
    bufferSeconds_ = static_cast<double>(obtained.samples) / obtained.freq;
    wave_ = SquareWave(sampleRate_, kAmplitude);
  }
  sdl_.SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSpeaker::closeDevice() {
  {
    // The audio thread may be asleep in the callback, holding SDL's lock of
    // the device, which closing the device takes.
    std::lock_guard lock(feed_->mutex);
    feed_->stop = true;
    feed_->samples.clear();
  }
  feed_->wake.notify_all();
  QuietStderr quiet;
  sdl_.SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlSpeaker::closeWhenIdle() {
  std::unique_lock lock(feed_->mutex);
  for (;;) {
    feed_->idle.wait(lock, [&] { return feed_->quit || feed_->closeWanted; });
    if (feed_->quit) return;
    lock.unlock();
    {
      std::lock_guard device(deviceMutex_);
      bool stillIdle = false;
      {
        std::lock_guard again(feed_->mutex);
        // New tones may have come between the ask and the lock.
        stillIdle = feed_->closeWanted && !feed_->quit && feed_->samples.empty();
        feed_->closeWanted = false;
      }
      if (stillIdle && device_ != 0) closeDevice();
    }
    lock.lock();
  }
}

SdlSpeaker::~SdlSpeaker() {
  {
    std::lock_guard lock(feed_->mutex);
    feed_->quit = true;
  }
  feed_->idle.notify_all();
  if (closer_.joinable()) closer_.join();
  // On a termination signal the sound may stop at once. The waits here do not
  // go through the clock, which would honour that signal again from inside the
  // cleanup and end the program before the device is closed.
  if (device_ != 0 && !signals::pending()) {
    MonotonicTime& time = timeline().time();
    const double giveUp = time.monotonicSeconds() + kDrainLimit;
    while (queuedSamples() > 0 && time.monotonicSeconds() < giveUp) sleepFor(0.002);
    sleepFor(bufferSeconds_);
  }
  if (device_ != 0) closeDevice();
  QuietStderr quiet;
  sdl_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSpeaker::idle() {
  std::lock_guard lock(feed_->mutex);
  return feed_->asleep;
}

std::size_t SdlSpeaker::queuedSamples() {
  std::lock_guard lock(feed_->mutex);
  return feed_->samples.size();
}

void SdlSpeaker::sound(std::span<const Tone> tones, double gapSeconds) {
  std::lock_guard device(deviceMutex_);
  // After an idle close; with no device now the tones go unheard, with the
  // same waits.
  if (device_ == 0 && !openDevice()) return;
  const double rate = wave_.sampleRate();
  if (queuedSamples() / rate > Clock::kCatchUpLimit + kLeadSeconds) {
    // The device takes samples more slowly than the clock runs: starting
    // afresh keeps the sound from falling ever further behind.
    std::lock_guard lock(feed_->mutex);
    feed_->samples.clear();
  }
  samples_.clear();
  // Tones that follow sound still playing keep their exact distance on the
  // timeline; after the device has run dry they start after the lead.
  wave_.render(0, queuedSamples() > 0 ? gapSeconds : kLeadSeconds, samples_);
  for (const Tone& tone : tones) wave_.render(tone.frequency, playableSeconds(tone), samples_);
  {
    std::lock_guard lock(feed_->mutex);
    feed_->samples.insert(feed_->samples.end(), samples_.begin(), samples_.end());
    feed_->silentBuffers = 0;
    feed_->closeWanted = false;
    feed_->asleep = false;
  }
  feed_->wake.notify_one();
}

}  // namespace zarkoven
