// SPDX-License-Identifier: GPL-2.0-or-later
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/sdl_speaker.h"
#include "platform/audio/speakers.h"
#include "platform/audio/wav_speaker.h"
#include "platform/file_helpers.h"
#include "platform/sdl/sdl_library.h"
#include "platform/system/system_clock.h"
#include "support/doubles.h"
#include "support/skips.h"

namespace zarkoven {
namespace {

constexpr double kTick = 1 / 18.2;
constexpr int kRate = WavSpeaker::kSampleRate;
constexpr int kAmplitude = 6553;  // 0.2 of full scale

std::int64_t samplesFor(double seconds) { return std::llround(seconds * kRate); }

std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The samples of a WAV file, after checking that its header describes exactly
// the file: 16-bit mono PCM at 44100 Hz, sizes matching the file's length.
std::vector<std::int16_t> readWav(const std::string& path) {
  const std::vector<std::uint8_t> b = readBytes(path);
  EXPECT_GE(b.size(), 44u);
  if (b.size() < 44) return {};
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(u32(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32(b, 16), 16u);
  EXPECT_EQ(u16(b, 20), 1);  // PCM
  EXPECT_EQ(u16(b, 22), 1);  // mono
  EXPECT_EQ(u32(b, 24), 44100u);
  EXPECT_EQ(u32(b, 28), 88200u);
  EXPECT_EQ(u16(b, 32), 2);
  EXPECT_EQ(u16(b, 34), 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(u32(b, 40), b.size() - 44);
  std::vector<std::int16_t> samples;
  for (std::size_t at = 44; at + 1 < b.size(); at += 2) {
    samples.push_back(static_cast<std::int16_t>(u16(b, at)));
  }
  return samples;
}

class SpeakerTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing::makeScratchDirectory("zarkoven_speaker"); }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // What a WAV speaker records for the given calls, made one after the other
  // on virtual time.
  std::vector<std::int16_t> record(const std::vector<std::vector<Tone>>& calls) {
    const std::string file = path("take" + std::to_string(takes_++) + ".wav");
    {
      testing::VirtualTime time(5000);
      Timeline timeline(time);
      auto speaker = WavSpeaker::create(timeline, file);
      for (const auto& tones : calls) speaker->play(tones, {});
    }
    return readWav(file);
  }

  std::string dir_;
  int takes_ = 0;
};

TEST(PacedSpeaker, PlacesCallsOnTheTimelineAndCatchesUpLateOnes) {
  struct Step {
    double lateBy;  // time the game spends before the call
    std::vector<Tone> tones;
    double expectedEnd;  // relative to the first call
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Step> steps = {
      {0, {{440, 0.5}}, 0.5},
      {0, {{440, 0.25}, {0, 0.25}}, 1.0},
      {0.0009, {{880, 0.1}}, 1.1},  // catches up on the time lost
      {0.03, {{880, 0.1}}, 1.2},    // so does a call far later than that
      {0, {}, 1.2},
      {0, {{440, 0}, {440, -1}, {440, nan}}, 1.2},
      {0, {{440, nan}, {440, 0.2}}, 1.4},
  };
  testing::VirtualTime time(5000);
  Timeline timeline(time);
  SilentSpeaker speaker(timeline);
  const double start = time.now;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    time.now += steps[i].lateBy;
    speaker.play(steps[i].tones, {});
    EXPECT_NEAR(time.now - start, steps[i].expectedEnd, 1e-9) << "step " << i;
  }
}

TEST(PacedSpeaker, SharesTheTimelineWithTheClocksWaits) {
  SystemClock clock;
  SilentSpeaker speaker(clock.timeline());
  const std::vector<Tone> tones = {{440, 0.01}, {0, 0.005}, {880, 0.015}};
  clock.restartTimeline();
  const double start = clock.monotonicSeconds();
  speaker.play(tones, {});
  const double firstEnd = clock.timeline().end();
  clock.wait(0.0035);
  speaker.play(tones, {});
  clock.wait(0.0035);
  EXPECT_GE(clock.monotonicSeconds() - start, 0.067);
  // Each placed at the end of the one before.
  EXPECT_NEAR(clock.timeline().end() - firstEnd, 0.037, 1e-9);
}

TEST(SquareWave, SampleCountsFollowTheRunningTotal) {
  struct Case {
    int tones;
    double seconds;
  };
  for (const Case& c : {Case{50, kTick}, Case{1000, 0.0003}, Case{7, 0.1 * kTick}, Case{3, 2.5},
                        Case{1, 1.0 / kRate / 3}}) {
    SquareWave wave(kRate, kAmplitude);
    std::vector<std::int16_t> out;
    for (int i = 0; i < c.tones; ++i) wave.render(i % 2 ? 0.0f : 523.0f, c.seconds, out);
    EXPECT_EQ(static_cast<std::int64_t>(out.size()), samplesFor(c.tones * c.seconds))
        << c.tones << " x " << c.seconds;
    EXPECT_EQ(wave.samples(), out.size());
  }
}

TEST(SquareWave, LevelsAreTheAmplitudeOrSilence) {
  struct Case {
    float frequency;
    int peak;
  };
  for (const Case& c : {Case{37, kAmplitude}, Case{440, kAmplitude}, Case{9900, kAmplitude},
                        Case{0, 0}, Case{-5, 0}, Case{30000, 0}}) {
    SquareWave wave(kRate, kAmplitude);
    std::vector<std::int16_t> out;
    wave.render(c.frequency, 0.1, out);
    int high = 0;
    int low = 0;
    for (std::int16_t s : out) {
      high = std::max<int>(high, s);
      low = std::min<int>(low, s);
    }
    EXPECT_EQ(high, c.peak) << c.frequency;
    EXPECT_EQ(low, -c.peak) << c.frequency;
  }
}

TEST(SquareWave, HoldsEachHalfPeriodAndFlipsAtItsEnd) {
  // 441 Hz at 44100 Hz: 50 samples up, 50 down, transitions between.
  SquareWave wave(kRate, kAmplitude);
  std::vector<std::int16_t> out;
  for (int i = 0; i < 20; ++i) wave.render(441, 0.005, out);
  int runs = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int s = out[i];
    const bool level = s == kAmplitude || s == -kAmplitude;
    if (!level) {
      // A transition sample lies between the two levels, only where they meet.
      ASSERT_GT(i, 0u);
      ASSERT_LT(i + 1, out.size());
      EXPECT_EQ(out[i - 1], -out[i + 1]) << i;
    }
    if (i > 0 && (s > 0) != (out[i - 1] > 0)) ++runs;
  }
  EXPECT_NEAR(runs, 2 * 441 * 0.1, 2);
}

TEST_F(SpeakerTest, WavRecordsATickSequenceWithItsExactLength) {
  std::vector<Tone> tones;
  for (int i = 0; i < 50; ++i) tones.push_back({i % 3 == 2 ? 0.0f : 200.0f + 37 * i, kTick});
  const std::vector<std::int16_t> samples = record({tones});
  EXPECT_EQ(static_cast<std::int64_t>(samples.size()), samplesFor(50 * kTick));
}

TEST_F(SpeakerTest, WavHeaderIsValidAfterEveryCall) {
  const std::string file = path("live.wav");
  testing::VirtualTime time(5000);
  Timeline timeline(time);
  auto speaker = WavSpeaker::create(timeline, file);
  ASSERT_NE(speaker, nullptr);
  EXPECT_TRUE(readWav(file).empty());
  const std::vector<Tone> tone = {{660, 0.05}};
  speaker->play(tone, {});
  EXPECT_EQ(static_cast<std::int64_t>(readWav(file).size()), samplesFor(0.05));
  speaker->play(tone, {});
  EXPECT_EQ(static_cast<std::int64_t>(readWav(file).size()), samplesFor(0.1));
}

TEST_F(SpeakerTest, WavRecordsAPauseBetweenCallsAsSilence) {
  const std::string file = path("gap.wav");
  {
    testing::VirtualTime time(5000);
    Timeline timeline(time);
    auto speaker = WavSpeaker::create(timeline, file);
    time.now += 3;  // the recording starts with the first sound
    speaker->play(std::vector<Tone>{{440, 0.1}}, {});
    time.now += 0.25;  // the player pressed a key after 0.25 s
    timeline.restart();
    speaker->play(std::vector<Tone>{{880, 0.1}}, {});
    time.now += 0.001;  // the game was slow: caught up, no gap
    speaker->play(std::vector<Tone>{{880, 0.1}}, {});
  }
  const std::vector<std::int16_t> samples = readWav(file);
  const std::int64_t first = samplesFor(0.1);
  const std::int64_t gapEnd = samplesFor(0.35);
  ASSERT_EQ(static_cast<std::int64_t>(samples.size()), samplesFor(0.55));
  EXPECT_EQ(samples.front(), kAmplitude);
  EXPECT_NE(samples[first - 1], 0);
  for (std::int64_t i = first; i < gapEnd; ++i) ASSERT_EQ(samples[i], 0) << i;
  EXPECT_NE(samples[gapEnd], 0);
  EXPECT_NE(samples.back(), 0);
}

TEST_F(SpeakerTest, WavStopsAtAFileSizeLimitAndTheGameGoesOn) {
  const std::string file = path("limited.wav");
  const double played = 0.05;
  // A limit that the first call fits under and the second does not.
  const rlim_t limit = 44 + 2 * samplesFor(played) + 1000;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As the game does, so that the write fails with EFBIG instead.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit small{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(10);
    testing::VirtualTime time(5000);
    Timeline timeline(time);
    auto speaker = WavSpeaker::create(timeline, file);
    if (!speaker) _exit(11);
    const double start = time.now;
    speaker->play(std::vector<Tone>{{440, played}}, {});
    if (!speaker->problem().empty()) _exit(12);
    speaker->play(std::vector<Tone>{{440, 0.5}}, {});
    speaker->play(std::vector<Tone>{{440, 0.5}}, {});
    // The waits go on as if the recording did.
    if (std::abs(time.now - start - (played + 1)) > 1e-9) _exit(13);
    const std::string problem = speaker->problem();
    if (problem.find(file) == std::string::npos) _exit(14);
    if (problem.find("limite de tamanho") == std::string::npos) _exit(15);
    speaker.reset();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // What was recorded before the limit stays a valid file.
  EXPECT_EQ(static_cast<std::int64_t>(readWav(file).size()), samplesFor(played));
}

TEST_F(SpeakerTest, PhaseRunsOnAcrossTonesCallsAndSilences) {
  const std::vector<std::int16_t> whole = record({{{440, 4 * kTick}}});
  EXPECT_EQ(record({{{440, kTick}, {440, kTick}, {440, 2 * kTick}}}), whole);
  EXPECT_EQ(record({{{440, kTick}}, {{440, 3 * kTick}}}), whole);

  // A silence in between holds the phase: cut out, the rest is the whole tone.
  const std::vector<std::int16_t> both = record({{{440, 0.1}}, {{440, 0.1}}});
  std::vector<std::int16_t> withPause = record({{{440, 0.1}, {0, 0.05}, {440, 0.1}}});
  ASSERT_EQ(withPause.size(), both.size() + samplesFor(0.05));
  const auto pause = withPause.begin() + samplesFor(0.1);
  EXPECT_TRUE(std::all_of(pause, pause + samplesFor(0.05), [](std::int16_t s) { return s == 0; }));
  withPause.erase(pause, pause + samplesFor(0.05));
  EXPECT_EQ(withPause, both);
}

TEST_F(SpeakerTest, SettingChoosesTheSpeaker) {
  SystemClock clock;
  const std::string wav = path("chosen.wav");
  const std::string missingDir = "wav:" + path("no/such/dir.wav");
  EXPECT_NE(dynamic_cast<SilentSpeaker*>(makeSpeaker(clock, "none").get()), nullptr);
  EXPECT_NE(dynamic_cast<WavSpeaker*>(makeSpeaker(clock, ("wav:" + wav).c_str()).get()), nullptr);
  EXPECT_EQ(access(wav.c_str(), F_OK), 0);
  EXPECT_NE(dynamic_cast<SilentSpeaker*>(makeSpeaker(clock, missingDir.c_str()).get()), nullptr);
  EXPECT_NE(dynamic_cast<SilentSpeaker*>(makeSpeaker(clock, "wav:").get()), nullptr);
}

// SDL's audio drivers can be chosen by name: "dummy" always opens, a driver
// that does not exist never does, "disk" writes what it plays to a file.
class SdlDriver {
 public:
  explicit SdlDriver(const char* name) {
    if (const char* old = getenv("SDL_AUDIODRIVER")) saved_ = old;
    setenv("SDL_AUDIODRIVER", name, 1);
  }
  ~SdlDriver() {
    if (saved_.empty()) {
      unsetenv("SDL_AUDIODRIVER");
    } else {
      setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
    }
  }

 private:
  std::string saved_;
};

bool sdlIsMapped() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find("libSDL2") != std::string::npos) return true;
  }
  return false;
}

// Whether the SDL library the process has opened is known by its soname.
bool sdlOpenedBySoname() {
  bool found = false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        if (name.ends_with("/libSDL2-2.0.so.0")) *static_cast<bool*>(data) = true;
        return 0;
      },
      &found);
  return found;
}

// Context switches of this process's threads other than the calling one.
long otherThreadsSwitches() {
  long total = 0;
  const std::string self = std::to_string(gettid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos) {
        total += std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  return total;
}

// Waits, with a generous limit, until the device has played all it was given.
bool becomesIdle(SdlSpeaker& speaker) {
  for (int i = 0; i < 10000; ++i) {
    if (speaker.idle()) return true;
    usleep(1000);
  }
  return false;
}

TEST_F(SpeakerTest, DeviceOpensAtTheFirstToneAndFallsBackToSilence) {
  SystemClock clock;
  {
    SdlDriver driver("dummy");
    if (sdlIsMapped()) return testing::skipOrFailInCi("SDL was loaded before this test");
    for (const char* setting : {static_cast<const char*>(nullptr), "auto", "sdl"}) {
      auto speaker = makeSpeaker(clock, setting);
      auto* device = dynamic_cast<DeviceSpeaker*>(speaker.get());
      ASSERT_NE(device, nullptr) << setting;
      speaker->play(std::vector<Tone>{{440, 0}, {0, -1}}, {});
      EXPECT_EQ(device->opened(), nullptr) << "nothing to hear yet";
      // The library stays loaded once it has been, for the window's sake.
      if (setting == nullptr) {
        EXPECT_FALSE(sdlIsMapped());
      }
      speaker->play(std::vector<Tone>{{440, 0.01}}, {});
      EXPECT_NE(dynamic_cast<SdlSpeaker*>(device->opened()), nullptr) << setting;
      EXPECT_TRUE(sdlIsMapped());
      // By its soname, which every player with SDL 2 has; the unversioned name
      // is a development link.
      EXPECT_TRUE(sdlOpenedBySoname());
    }
  }
  {
    SdlDriver driver("no_such_driver");
    auto speaker = makeSpeaker(clock, nullptr);
    speaker->play(std::vector<Tone>{{440, 0.01}}, {});
    auto* device = dynamic_cast<DeviceSpeaker*>(speaker.get());
    ASSERT_NE(device, nullptr);
    EXPECT_NE(dynamic_cast<SilentSpeaker*>(device->opened()), nullptr);
  }
}

TEST_F(SpeakerTest, AnIdleDeviceDoesNotWakeItsThread) {
  SdlDriver driver("dummy");
  SystemClock clock;
  auto speaker = SdlSpeaker::open(clock.timeline());
  ASSERT_NE(speaker, nullptr);
  speaker->play(std::vector<Tone>{{440, 0.02}}, {});
  // The lead and the two buffers of silence behind the tone.
  ASSERT_TRUE(becomesIdle(*speaker));
  const long before = otherThreadsSwitches();
  clock.restartTimeline();
  clock.wait(0.3);
  // A device left running wakes every 512 samples: 26 times in 0.3 s.
  EXPECT_LE(otherThreadsSwitches() - before, 2);
  // And it wakes again for the next tone.
  speaker->play(std::vector<Tone>{{440, 0.05}}, {});
  ASSERT_TRUE(becomesIdle(*speaker));
  EXPECT_GT(otherThreadsSwitches() - before, 2);
}

TEST_F(SpeakerTest, SdlDeviceGetsEveryToneSampleThenSilence) {
  const std::string raw = path("device.raw");
  SdlDriver driver("disk");
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  SystemClock clock;
  {
    auto speaker = SdlSpeaker::open(clock.timeline());
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_NE(speaker, nullptr);
    speaker->play(std::vector<Tone>{{441, 0.05}, {0, 0.01}, {441, 0.05}}, {});
  }
  const std::vector<std::uint8_t> bytes = readBytes(raw);
  std::vector<std::int16_t> samples;
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    samples.push_back(static_cast<std::int16_t>(u16(bytes, at)));
  }
  const auto sounding = [](std::int16_t s) { return s != 0; };
  const auto first = std::find_if(samples.begin(), samples.end(), sounding);
  ASSERT_NE(first, samples.end());
  const auto last = std::find_if(samples.rbegin(), samples.rend(), sounding).base();
  EXPECT_EQ(*first, kAmplitude);
  // Both tones and the pause between them, nothing lost at the close.
  EXPECT_NEAR(last - first, samplesFor(0.11), 2);
  EXPECT_EQ(std::count_if(first, last, sounding), 2 * samplesFor(0.05));
}

// Fake time that the audio thread and the test may read and move at once; it
// counts its readings, so the test can tell that the clock has been looked at.
class SharedFakeTime : public MonotonicTime {
 public:
  double monotonicSeconds() override {
    ++readings;
    return now;
  }
  void sleepUntil(double deadline) override {
    double was = now;
    while (was < deadline && !now.compare_exchange_weak(was, deadline)) {
    }
  }
  std::atomic<double> now{5000};
  std::atomic<int> readings{0};
};

// SDL's audio as the test drives it: each buffer the device would ask for is
// asked for by the test, on the thread it chooses.
struct FakeAudio {
  static inline std::mutex mutex;
  static inline std::condition_variable changed;
  static inline SDL_AudioCallback callback = nullptr;
  static inline void* userdata = nullptr;
  static inline int opens = 0;
  static inline int closes = 0;
  static inline std::vector<double> closedAt;
  static inline SharedFakeTime* time = nullptr;
  // What opening the device takes on the clock, as a sound server's
  // handshake does.
  static inline double openSeconds = 0;
  // What each open asked for, and whether it let the device choose its rate.
  static inline std::vector<SDL_AudioSpec> asked;
  static inline std::vector<bool> anyRate;
  // The rate the device gives, when not the one asked for.
  static inline int givenRate = 0;
  // Each open complains on standard error, as the sound libraries below SDL
  // do about a missing device or a configuration.
  static inline bool complains = false;

  static sdl::Functions functions(SharedFakeTime& clock) {
    std::lock_guard lock(mutex);
    callback = nullptr;
    opens = closes = 0;
    closedAt.clear();
    time = &clock;
    openSeconds = 0;
    asked.clear();
    anyRate.clear();
    givenRate = 0;
    complains = false;
    sdl::Functions f;
    f.SDL_SetHint = [](const char*, const char*) { return SDL_TRUE; };
    f.SDL_InitSubSystem = [](Uint32) { return 0; };
    f.SDL_QuitSubSystem = [](Uint32) {};
    f.SDL_OpenAudioDevice = [](const char*, int, const SDL_AudioSpec* wanted,
                               SDL_AudioSpec* obtained, int changes) -> SDL_AudioDeviceID {
      std::lock_guard lock(mutex);
      asked.push_back(*wanted);
      anyRate.push_back((changes & SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0);
      if (complains) {
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, "ALSA lib: no card\n", 18);
      }
      *obtained = *wanted;
      if (givenRate > 0) obtained->freq = givenRate;
      callback = wanted->callback;
      userdata = wanted->userdata;
      time->now = time->now + openSeconds;
      ++opens;
      changed.notify_all();
      return 7;
    };
    f.SDL_PauseAudioDevice = [](SDL_AudioDeviceID, int) {};
    f.SDL_CloseAudioDevice = [](SDL_AudioDeviceID) {
      std::lock_guard lock(mutex);
      closedAt.push_back(time->monotonicSeconds());
      ++closes;
      changed.notify_all();
    };
    f.audio = true;
    return f;
  }

  // `count` buffers of 512 samples, as the device plays them.
  static std::vector<std::int16_t> play(int count) {
    std::vector<std::int16_t> out;
    for (int i = 0; i < count; ++i) {
      std::int16_t buffer[512];
      callback(userdata, reinterpret_cast<Uint8*>(buffer), sizeof buffer);
      out.insert(out.end(), buffer, buffer + 512);
    }
    return out;
  }

  static int closed() {
    std::lock_guard lock(mutex);
    return closes;
  }

  // Waits (with a generous limit, never as a measure) until the device has
  // been closed `count` times.
  static bool waitForCloses(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return closes >= count; });
  }

  // Waits likewise until the clock has been read twice more or the device
  // closed.
  static void waitForTwoReadings() {
    const int before = time->readings;
    for (int i = 0; i < 20000 && time->readings < before + 2; ++i) {
      {
        std::lock_guard lock(mutex);
        if (closes > 0) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

// The buffers a call of `seconds` of sound fills, with the lead before it and
// the two silent buffers after, which the device plays before its thread
// sleeps.
int buffersFor(double seconds) {
  return static_cast<int>(std::ceil(samplesFor(SdlSpeaker::kLeadSeconds + seconds) / 512.0)) + 2;
}

TEST(SdlSpeakerIdle, ClosesTheDeviceAfterTheIdleTimeAndReopensAtTheNextTone) {
  constexpr double kIdle = 0.05;
  SharedFakeTime time;
  Timeline timeline(time);
  const sdl::Functions fake = FakeAudio::functions(time);
  auto speaker = SdlSpeaker::open(timeline, fake, kIdle);
  ASSERT_NE(speaker, nullptr);
  ASSERT_EQ(FakeAudio::opens, 1);

  const std::vector<Tone> first = {{441, 0.05}};
  speaker->play(first, {});
  std::vector<std::int16_t> heard = FakeAudio::play(buffersFor(0.05));
  const double dryAt = time.now;

  // The device's next buffer finds nothing to play: its thread sleeps until
  // the idle time has passed on the clock, then the device is closed.
  std::thread device([] { FakeAudio::play(1); });
  time.now = dryAt + kIdle / 2;
  FakeAudio::waitForTwoReadings();
  EXPECT_EQ(FakeAudio::closed(), 0) << "closed before the idle time was up";
  time.now = dryAt + kIdle;
  ASSERT_TRUE(FakeAudio::waitForCloses(1)) << "the idle device was never closed";
  device.join();
  EXPECT_GE(FakeAudio::closedAt[0], dryAt + kIdle) << "closed before the idle time was up";
  EXPECT_EQ(FakeAudio::opens, 1);

  // The next tone, after a key, opens it again, and is heard after the lead,
  // whole; the time the open took is caught up by the tone's own wait.
  const std::vector<Tone> second = {{880, 0.05}, {0, 0.01}, {660, 0.02}};
  timeline.restart();
  FakeAudio::openSeconds = 0.01;
  const double pressedAt = time.now;
  speaker->play(second, {});
  EXPECT_EQ(FakeAudio::opens, 2);
  EXPECT_NEAR(time.now - pressedAt, 0.08, 1e-9) << "the reopen made the tones late";
  const std::vector<std::int16_t> after = FakeAudio::play(buffersFor(0.08));
  heard.insert(heard.end(), after.begin(), after.end());

  SquareWave wave(kRate, 0.2 * 32767);
  std::vector<std::int16_t> expected;
  wave.render(0, SdlSpeaker::kLeadSeconds, expected);
  wave.render(441, 0.05, expected);
  const std::size_t firstEnd = expected.size();
  wave.render(0, SdlSpeaker::kLeadSeconds, expected);
  for (const Tone& tone : second) wave.render(tone.frequency, tone.seconds, expected);
  // The device hears the first call, silence up to the close, then the second.
  ASSERT_GE(heard.size(), expected.size() + 512);
  const auto secondAt = heard.begin() + static_cast<long>(buffersFor(0.05)) * 512;
  EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + firstEnd, heard.begin()));
  EXPECT_TRUE(
      std::all_of(heard.begin() + firstEnd, secondAt, [](std::int16_t s) { return s == 0; }));
  EXPECT_TRUE(std::equal(expected.begin() + firstEnd, expected.end(), secondAt));

  speaker.reset();
  EXPECT_EQ(FakeAudio::closed(), 2);
}

// Plays the buffers that `seconds` of sound behind the lead fill at `rate`,
// and the two silent ones after them: the device has then run dry, and its
// thread sleeps at the next buffer it is asked for.
std::vector<std::int16_t> playDry(double seconds, int rate = kRate) {
  const auto samples = std::llround((SdlSpeaker::kLeadSeconds + seconds) * rate);
  return FakeAudio::play(static_cast<int>((samples + 511) / 512) + 2);
}

// The device is asked for 16-bit mono samples, at any rate the first time; the
// rate it gives is the one the samples are made at from then on, and a device
// opened again after an idle close is asked for that rate and no other. It is
// closed again after the next idle time.
TEST(SdlSpeakerDevice, IsAskedForMonoSamplesAndKeepsTheRateItGave) {
  constexpr double kIdle = 0.05;
  constexpr int kGiven = 48000;
  SharedFakeTime time;
  Timeline timeline(time);
  const sdl::Functions fake = FakeAudio::functions(time);
  FakeAudio::givenRate = kGiven;
  auto speaker = SdlSpeaker::open(timeline, fake, kIdle);
  ASSERT_NE(speaker, nullptr);
  ASSERT_EQ(FakeAudio::asked.size(), 1u);
  EXPECT_EQ(FakeAudio::asked[0].channels, 1);
  EXPECT_EQ(FakeAudio::asked[0].format, AUDIO_S16SYS);
  EXPECT_TRUE(FakeAudio::anyRate[0]);

  for (int close = 1; close <= 2; ++close) {
    timeline.restart();
    speaker->play(std::vector<Tone>{{480, 0.05}}, {});
    const std::vector<std::int16_t> heard = playDry(0.05, kGiven);
    SquareWave wave(kGiven, 0.2 * 32767);
    std::vector<std::int16_t> expected;
    wave.render(0, SdlSpeaker::kLeadSeconds, expected);
    wave.render(480, 0.05, expected);
    ASSERT_GE(heard.size(), expected.size()) << close;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), heard.begin())) << close;
    std::thread device([] { FakeAudio::play(1); });
    time.now = time.now + kIdle;
    ASSERT_TRUE(FakeAudio::waitForCloses(close)) << "the idle device was never closed";
    device.join();
  }
  ASSERT_EQ(FakeAudio::asked.size(), 2u);
  EXPECT_EQ(FakeAudio::asked[1].freq, kGiven);
  EXPECT_FALSE(FakeAudio::anyRate[1]);
  EXPECT_EQ(FakeAudio::asked[1].channels, 1);
  EXPECT_EQ(FakeAudio::asked[1].format, AUDIO_S16SYS);
}

// As the game plays it: the sound a few hundredths of a second behind the
// screen, and a device left silent (a menu waiting for a key) closed within a
// few seconds, so that the sound server idles too.
TEST(SdlSpeakerDevice, TheSoundIsCloseBehindAndASilentDeviceClosesSoon) {
  SharedFakeTime time;
  Timeline timeline(time);
  const sdl::Functions fake = FakeAudio::functions(time);
  auto speaker = SdlSpeaker::open(timeline, fake, SdlSpeaker::kIdleCloseSeconds);
  ASSERT_NE(speaker, nullptr);
  speaker->play(std::vector<Tone>{{441, 0.05}}, {});
  const std::vector<std::int16_t> heard = playDry(0.05);
  const auto first =
      std::find_if(heard.begin(), heard.end(), [](std::int16_t s) { return s != 0; });
  ASSERT_NE(first, heard.end());
  EXPECT_LE(first - heard.begin(), samplesFor(0.025));
  std::thread device([] { FakeAudio::play(1); });
  time.now = time.now + 5;
  EXPECT_TRUE(FakeAudio::waitForCloses(1)) << "still open after 5 s of silence";
  device.join();
}

// A quiet wait between two calls (a tone skipped) keeps its length on the
// device, as on the timeline: the second call's tones follow that much
// silence after the first's.
TEST(SdlSpeakerDevice, AQuietWaitBetweenCallsIsSilenceOfItsLength) {
  SharedFakeTime time;
  Timeline timeline(time);
  const sdl::Functions fake = FakeAudio::functions(time);
  auto speaker = SdlSpeaker::open(timeline, fake, SdlSpeaker::kIdleCloseSeconds);
  ASSERT_NE(speaker, nullptr);
  speaker->play(std::vector<Tone>{{441, 0.05}}, {});
  timeline.place(0.03);
  timeline.waitForEnd();
  speaker->play(std::vector<Tone>{{882, 0.02}}, {});
  const std::vector<std::int16_t> heard = playDry(0.1);

  SquareWave wave(kRate, 0.2 * 32767);
  std::vector<std::int16_t> expected;
  wave.render(0, SdlSpeaker::kLeadSeconds, expected);
  wave.render(441, 0.05, expected);
  wave.render(0, 0.03, expected);
  wave.render(882, 0.02, expected);
  ASSERT_GE(heard.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), heard.begin()));
}

// A device whose thread sleeps for want of tones is woken by the next ones:
// here the idle time never comes, so only the tones can end its sleep.
TEST(SdlSpeakerDevice, TheNextTonesWakeTheSleepingDevice) {
  SharedFakeTime time;
  Timeline timeline(time);
  const sdl::Functions fake = FakeAudio::functions(time);
  auto speaker = SdlSpeaker::open(timeline, fake, 1e9);
  ASSERT_NE(speaker, nullptr);
  speaker->play(std::vector<Tone>{{441, 0.02}}, {});
  playDry(0.02);
  std::vector<std::int16_t> heard;
  std::thread device([&heard] {
    for (int i = 0; i < 4; ++i) {
      const std::vector<std::int16_t> buffer = FakeAudio::play(1);
      heard.insert(heard.end(), buffer.begin(), buffer.end());
    }
  });
  ASSERT_TRUE(becomesIdle(*speaker));
  timeline.restart();
  speaker->play(std::vector<Tone>{{441, 0.02}}, {});
  device.join();
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](std::int16_t s) { return s != 0; }));
}

// The sound libraries' complaints while the device opens stay off the
// game's screen, and what the game writes to standard error afterwards
// reaches it.
TEST_F(SpeakerTest, TheSoundLibrariesComplaintsStayOffTheScreen) {
  const std::string errors = path("stderr.txt");
  const int saved = dup(STDERR_FILENO);
  const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  ASSERT_GE(dup2(file, STDERR_FILENO), 0);
  ::close(file);
  {
    SharedFakeTime time;
    Timeline timeline(time);
    const sdl::Functions fake = FakeAudio::functions(time);
    FakeAudio::complains = true;
    auto speaker = SdlSpeaker::open(timeline, fake, SdlSpeaker::kIdleCloseSeconds);
    EXPECT_NE(speaker, nullptr);
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, "zarkoven: later\n", 16);
  }
  dup2(saved, STDERR_FILENO);
  ::close(saved);
  const std::vector<std::uint8_t> written = readBytes(errors);
  EXPECT_EQ(std::string(written.begin(), written.end()), "zarkoven: later\n");
}

// The first tone opens the device, which takes its time (a sound server's
// handshake): the tone keeps its place on the timeline all the same, so that
// the wait after it catches the open up as it catches up a late wake-up, and
// what follows is on time. An open longer than the catch-up limit is a stop,
// after which the timeline starts afresh.
TEST(DeviceSpeakerOpen, TheTonesKeepTheirPlaceWhileTheDeviceOpens) {
  constexpr double kTone = 0.05;
  struct Case {
    const char* what;
    bool afterAWait;  // else right after a key, the timeline restarted
    double openSeconds;
    double endsAt;  // the tone's end on the timeline, from the call
  };
  const Case cases[] = {
      {"after a key", false, 0.010, kTone},
      {"right after a wait", true, 0.010, kTone},
      {"an open of nearly the catch-up limit", false, 0.45, kTone},
      {"an open longer than the catch-up limit", false, 0.7, 0.7 + kTone},
  };
  for (const Case& c : cases) {
    SharedFakeTime time;
    Timeline timeline(time);
    const sdl::Functions fake = FakeAudio::functions(time);
    FakeAudio::openSeconds = c.openSeconds;
    DeviceSpeaker speaker(timeline, [&](Timeline& t) -> std::unique_ptr<Speaker> {
      return SdlSpeaker::open(t, fake, SdlSpeaker::kIdleCloseSeconds);
    });
    if (c.afterAWait) {
      timeline.place(0.1);
      timeline.waitForEnd();
    } else {
      timeline.restart();
    }
    const double calledAt = time.now;
    speaker.play(std::vector<Tone>{{441, kTone}}, {});
    EXPECT_EQ(FakeAudio::opens, 1) << c.what;
    EXPECT_NEAR(timeline.end() - calledAt, c.endsAt, 1e-9) << c.what;
    // Returned at the tone's end, or at once when the open took longer.
    EXPECT_NEAR(time.now - calledAt, std::max(c.endsAt, c.openSeconds), 1e-9) << c.what;
    // Played out, so that the speaker has nothing left to wait for at its end.
    FakeAudio::play(buffersFor(kTone));
  }
}

int threadCount() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                        std::filesystem::directory_iterator()));
}

// Waits (with a generous limit) until the process has `count` threads.
bool threadsBecome(int count) {
  for (int i = 0; i < 20000; ++i) {
    if (threadCount() == count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The same on SDL itself, whose device lock the sleeping audio thread holds.
TEST_F(SpeakerTest, TheRealIdleDeviceClosesAndOpensForTheNextTone) {
  SdlDriver driver("dummy");
  SystemClock clock;
  const int before = threadCount();
  auto speaker = SdlSpeaker::open(clock.timeline(), sdl::functions(), 0.05);
  ASSERT_NE(speaker, nullptr);
  // SDL's audio thread and the speaker's closer.
  EXPECT_TRUE(threadsBecome(before + 2));
  speaker->play(std::vector<Tone>{{440, 0.02}}, {});
  EXPECT_TRUE(threadsBecome(before + 1)) << "the audio thread outlived the idle time";
  speaker->play(std::vector<Tone>{{440, 0.02}}, {});
  EXPECT_TRUE(threadsBecome(before + 2)) << "no audio thread for the next tone";
  speaker.reset();
  EXPECT_TRUE(threadsBecome(before));
}

}  // namespace
}  // namespace zarkoven
