#include "platform/audio/sdl_speaker.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>

#include "platform/system/signals.h"

namespace zarkoven {
namespace {

constexpr double kAmplitude = 0.2 * 32767;
// A queue this much longer than expected means the device runs slower than the
// steady clock; starting afresh keeps the sound from falling behind.
constexpr double kQueueSlack = 0.050;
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

// The threads that SDL and the sound server's client library start inherit
// this mask, so Ctrl-C and the other termination signals always reach the main
// thread and interrupt its wait, and the terminal's resize signal reaches
// the code that handles it.
class BlockSignalsForNewThreads {
 public:
  BlockSignalsForNewThreads() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH}) sigaddset(&blocked, sig);
    pthread_sigmask(SIG_BLOCK, &blocked, &saved_);
  }
  ~BlockSignalsForNewThreads() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  BlockSignalsForNewThreads(const BlockSignalsForNewThreads&) = delete;
  BlockSignalsForNewThreads& operator=(const BlockSignalsForNewThreads&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

std::unique_ptr<SdlSpeaker> SdlSpeaker::open(MonotonicTime& time) {
  QuietStderr quiet;
  BlockSignalsForNewThreads blocked;
  // The game handles its own termination signals.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "ZARKOVEN");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;
  wanted.callback = nullptr;
  SDL_AudioSpec obtained{};
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0 || obtained.freq <= 0) {
    if (device != 0) SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(device, 0);
  return std::unique_ptr<SdlSpeaker>(new SdlSpeaker(
      time, device, obtained.freq, static_cast<double>(obtained.samples) / obtained.freq));
}

SdlSpeaker::SdlSpeaker(MonotonicTime& time, std::uint32_t device, int sampleRate,
                       double bufferSeconds)
    : PacedSpeaker(time),
      device_(device),
      bufferSeconds_(bufferSeconds),
      wave_(sampleRate, kAmplitude) {}

SdlSpeaker::~SdlSpeaker() {
  // On a termination signal the sound may stop at once. The waits here do not
  // go through the clock, which would honour that signal again from inside
  // the cleanup and end the program before the device is closed.
  if (!signals::pending()) {
    const double giveUp = time().monotonicSeconds() + kDrainLimit;
    while (SDL_GetQueuedAudioSize(device_) > 0 && time().monotonicSeconds() < giveUp) {
      SDL_Delay(2);
    }
    SDL_Delay(static_cast<Uint32>(std::ceil(bufferSeconds_ * 1000)));
  }
  QuietStderr quiet;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_Quit();
}

void SdlSpeaker::sound(std::span<const Tone> tones, double /*gapSeconds*/, bool joined) {
  const double rate = wave_.sampleRate();
  double queued = SDL_GetQueuedAudioSize(device_) / (2 * rate);
  if (queued > kLeadSeconds + kQueueSlack) {
    SDL_ClearQueuedAudio(device_);
    queued = 0;
  }
  samples_.clear();
  // Tones that join the previous ones follow them in the queue directly; after
  // a pause the queue is topped up to the lead first.
  if (!joined || queued == 0) {
    if (queued < kLeadSeconds) wave_.render(0, kLeadSeconds - queued, samples_);
  }
  for (const Tone& tone : tones) wave_.render(tone.frequency, playableSeconds(tone), samples_);
  if (samples_.empty()) return;
  SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size() * 2));
}

}  // namespace zarkoven
