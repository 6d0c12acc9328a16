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
// the next tones or the close.
void SDLCALL feedDevice(void* userdata, Uint8* stream, int length) {
  auto& feed = *static_cast<SdlSpeaker::Feed*>(userdata);
  std::unique_lock lock(feed.mutex);
  feed.wake.wait(lock, [&] {
    return feed.closing || !feed.samples.empty() || feed.silentBuffers < kSilentBuffersBeforeIdle;
  });
  const std::size_t wanted = static_cast<std::size_t>(length) / 2;
  const std::size_t taken = std::min(wanted, feed.samples.size());
  for (std::size_t i = 0; i < taken; ++i) {
    const std::int16_t sample = feed.samples[i];
    std::memcpy(stream + 2 * i, &sample, 2);
  }
  std::memset(stream + 2 * taken, 0, 2 * (wanted - taken));
  feed.samples.erase(feed.samples.begin(), feed.samples.begin() + static_cast<long>(taken));
  feed.silentBuffers = taken == 0 ? feed.silentBuffers + 1 : 0;
}

void sleepFor(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

std::unique_ptr<SdlSpeaker> SdlSpeaker::open(Timeline& timeline) {
  const sdl::Functions& f = sdl::functions();
  QuietStderr quiet;
  if (!f.audio) return nullptr;
  signals::BlockedForNewThreads blocked;
  // The game handles its own termination signals.
  f.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  f.SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "ZARKOVEN");
  if (f.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;
  wanted.callback = feedDevice;
  auto feed = std::make_unique<Feed>();
  wanted.userdata = feed.get();
  SDL_AudioSpec obtained{};
  const SDL_AudioDeviceID device =
      f.SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0 || obtained.freq <= 0) {
    if (device != 0) f.SDL_CloseAudioDevice(device);
    f.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlSpeaker> speaker(
      new SdlSpeaker(timeline, device, obtained.freq,
                     static_cast<double>(obtained.samples) / obtained.freq, std::move(feed)));
  f.SDL_PauseAudioDevice(device, 0);
  return speaker;
}

SdlSpeaker::SdlSpeaker(Timeline& timeline, std::uint32_t device, int sampleRate,
                       double bufferSeconds, std::unique_ptr<Feed> feed)
    : PacedSpeaker(timeline),
      device_(device),
      bufferSeconds_(bufferSeconds),
      wave_(sampleRate, kAmplitude),
      feed_(std::move(feed)) {}

SdlSpeaker::~SdlSpeaker() {
  // On a termination signal the sound may stop at once. The waits here do not
  // go through the clock, which would honour that signal again from inside the
  // cleanup and end the program before the device is closed.
  if (!signals::pending()) {
    MonotonicTime& time = timeline().time();
    const double giveUp = time.monotonicSeconds() + kDrainLimit;
    while (queuedSamples() > 0 && time.monotonicSeconds() < giveUp) sleepFor(0.002);
    sleepFor(bufferSeconds_);
  }
  {
    // The audio thread may be asleep in the callback, holding SDL's lock of
    // the device, which closing the device takes.
    std::lock_guard lock(feed_->mutex);
    feed_->closing = true;
  }
  feed_->wake.notify_all();
  QuietStderr quiet;
  const sdl::Functions& f = sdl::functions();
  f.SDL_CloseAudioDevice(device_);
  f.SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::size_t SdlSpeaker::queuedSamples() {
  std::lock_guard lock(feed_->mutex);
  return feed_->samples.size();
}

void SdlSpeaker::sound(std::span<const Tone> tones, double gapSeconds) {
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
  }
  feed_->wake.notify_one();
}

}  // namespace zarkoven
