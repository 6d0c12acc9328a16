// SPDX-License-Identifier: GPL-2.0-or-later
// The real binary on the real clock, its speaker recording into a WAV file:
// the entry sweep, the opening tunes and one ATAQUE turn, each compared with
// its exact length. The exact lengths come from the same program run headless
// on the doubles, where every sound is recorded with its tones and the clock
// advances only by the game's own waits.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "app/flow.h"
#include "bench.h"
#include "console/console.h"
#include "console/music.h"
#include "platform/audio/speakers.h"
#include "platform/system/system_random.h"
#include "pty_session.h"
#include "support/rig.h"

namespace zarkoven::bench {
namespace {

using testing::Rig;
using testing::ScriptExhausted;

constexpr const char* kIntroPrompt = "P R E S S I O N E";
constexpr const char* kUp = "\x1b[A";
constexpr const char* kDown = "\x1b[B";
constexpr int kSweepTones = 50;
// A short first battle whose first turn has both attacks.
constexpr unsigned kAttackSeed = 7;
// Silent samples in a row that no tone of the sweep has.
constexpr std::size_t kGapSamples = 16;
constexpr int kTurnRuns = 3;

// The same program headless: runs it with `keys` typed one per key read (and
// stops at the first read past them), calling `atRead(n)` as the n-th read
// (from 1) begins.
template <typename AtRead>
void replay(Rig& rig, Game& game, const std::vector<std::string>& args,
            const std::vector<std::string>& keys, AtRead atRead) {
  rig.keys.onRead = [&](int n) {
    atRead(n);
    if (n <= static_cast<int>(keys.size())) rig.keys.type(keys[n - 1]);
  };
  try {
    runProgram(game, args);
  } catch (const ScriptExhausted&) {
  }
  rig.keys.onRead = nullptr;
}

double soundSeconds(const std::vector<testing::RecordingSpeaker::Sound>& sounds, std::size_t from) {
  double total = 0;
  for (std::size_t i = from; i < sounds.size(); ++i) total += sounds[i].seconds();
  return total;
}

std::string wavPath(const TempDir& dir) { return dir.path() + "/speaker.wav"; }

PtySession::Options recordingGame(const std::string& binary, const TempDir& dir,
                                  std::vector<std::string> args) {
  return {binary, std::move(args), {{"ZARKOVEN_AUDIO", "wav:" + wavPath(dir)}}, dir.path()};
}

void quitFromMainMenu(PtySession& game) {
  game.readUntilQuiet(kQuiet);
  game.send(kUp);
  game.readUntilQuiet(kQuiet);
  game.send("\r");
  game.waitForExit();
}

std::string comparison(double measured, double exact) {
  return printed("%+.1f ms (%+.3f %%)", 1000 * (measured - exact),
                 100 * (measured - exact) / exact);
}

// The longest run of silent samples: a gap in what should be one sound.
std::size_t longestSilence(const std::vector<std::int16_t>& samples) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (std::int16_t s : samples) {
    run = s == 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace

double sweepSeconds() {
  Rig rig;
  std::size_t tones = 0;
  replay(rig, rig.game, {"-nointro"}, {keys::enter}, [](int) {});
  for (const auto& s : rig.speaker.sounds) tones += s.tones.size();
  const double exact = kSweepTones / Console::kTicksPerSecond;
  if (tones != kSweepTones || std::abs(soundSeconds(rig.speaker.sounds, 0) - exact) > 1e-9) {
    throw std::runtime_error(printed("the sweep has %zu tones of %.6f s in all", tones,
                                     soundSeconds(rig.speaker.sounds, 0)));
  }
  return exact;
}

double openingSeconds() {
  Rig rig;
  replay(rig, rig.game, {}, {keys::enter}, [](int) {});
  const auto& sounds = rig.speaker.sounds;
  if (sounds.size() != 3)
    throw std::runtime_error(printed("%zu sounds before the prompt", sounds.size()));
  // From the notation itself: the tune texts as played, composed afresh in a
  // run's order, since each tune starts with the settings the last one left.
  MusicPlayer player;
  double exact = 0;
  for (const auto& s : sounds) {
    for (const Tone& t : player.compose(s.source)) exact += t.seconds;
  }
  if (std::abs(exact - soundSeconds(sounds, 0)) > 1e-9) {
    throw std::runtime_error("the recorded tunes differ from their notation");
  }
  return exact;
}

namespace {

Figure entrySweep(const std::string& binary, bool underLoad) {
  const double exact = sweepSeconds();
  TempDir dir;
  PtySession game(recordingGame(binary, dir, {"-nointro"}));
  game.waitFor(kPrompt);
  game.readUntilQuiet(kQuiet);
  double menuAfter = 0;
  std::size_t busy = 0;
  {
    std::unique_ptr<BusyMachine> load;
    if (underLoad) load = std::make_unique<BusyMachine>(4);
    busy = load ? load->size() : 0;
    const TimePoint pressed = game.send("\r");
    menuAfter = secondsBetween(pressed, game.waitFor("SAIR", 30));
  }
  quitFromMainMenu(game);
  const WavInfo wav = readWav(wavPath(dir));
  const std::size_t gap = longestSilence(readWavSamples(wavPath(dir), wav, 0));
  const auto exactFrames = static_cast<std::uint64_t>(std::llround(exact * wav.sampleRate));
  return {underLoad ? printed("Entry sweep in the WAV under load (%zu busy processes)", busy)
                    : std::string("Entry sweep in the WAV (-nointro, with sound)"),
          printed("%.4f s = %llu samples (exact: %llu), longest silence %zu samples: %s; menu "
                  "shown %.3f s after the key",
                  wav.seconds(), static_cast<unsigned long long>(wav.frames()),
                  static_cast<unsigned long long>(exactFrames), gap,
                  wav.frames() == exactFrames && gap < kGapSamples ? "gapless and exact"
                                                                   : "NOT gapless and exact",
                  menuAfter),
          printed("one run of %.5f s (50 ticks of 1/18.2 s)", exact),
          underLoad ? "The same run with four busy processes per CPU from just before the key "
                      "until the main menu shows; a silence of 16 samples or more would be a gap."
                    : "The WAV's data size (samples / rate) after quitting at the main menu: only "
                      "the sweep was played."};
}

Figure openingTunes(const std::string& binary) {
  const double exact = openingSeconds();
  TempDir dir;
  PtySession game(recordingGame(binary, dir, {}));
  game.waitFor(kPrompt);
  game.readUntilQuiet(kQuiet);
  const TimePoint pressed = game.send("\r");
  const double promptAfter = secondsBetween(pressed, game.waitFor(kIntroPrompt, 60));
  // The header is brought up to date after each tune, so at the prompt it
  // holds the three tunes and nothing else.
  const WavInfo wav = readWav(wavPath(dir));
  game.readUntilQuiet(kQuiet);
  game.send("\r");
  game.waitFor("SAIR");
  quitFromMainMenu(game);
  return {"Opening tunes in the WAV (3 tunes, with sound)",
          printed("%.4f s: %s; prompt shown %.3f s after the key (%s)", wav.seconds(),
                  comparison(wav.seconds(), exact).c_str(), promptAfter,
                  comparison(promptAfter, exact).c_str()),
          printed("exact %.4f s from the notation", exact),
          "The WAV's data size as the intro's prompt appears; exact = the three tune texts the "
          "game plays (taken from a headless run) composed afresh by MusicPlayer. The prompt "
          "time runs from the key at the start prompt."};
}

struct ExpectedTurn {
  double seconds = 0;      // ATAQUE key read to the next command menu's read
  double toneSeconds = 0;  // the tones played in it
  double soundSpan = 0;    // first tone's start to the last tone's end
  int tones = 0;
  float initiative = 0;
};

ExpectedTurn replayTurn(const std::vector<std::string>& args) {
  Rig rig;
  SystemRandom random(kAttackSeed);
  Platform platform = assemblePlatform(rig.frontEnd, rig.speaker, rig.files, rig.clock, random);
  Game game(platform);
  ExpectedTurn turn;
  double keyAt = 0;
  std::size_t firstSound = 0;
  // Banner prompt, main menu (Down to LUTAR, Enter), then ATAQUE.
  replay(rig, game, args, {keys::enter, keys::down, keys::enter, keys::enter}, [&](int n) {
    if (n == 4) {
      keyAt = rig.clock.elapsed();
      firstSound = rig.speaker.sounds.size();
    } else if (n == 5) {
      turn.seconds = rig.clock.elapsed() - keyAt;
    }
  });
  const auto& sounds = rig.speaker.sounds;
  if (turn.seconds == 0 || (!game.options.noSound && sounds.size() <= firstSound)) {
    throw std::runtime_error("the headless turn did not come back to the command menu");
  }
  turn.toneSeconds = soundSeconds(sounds, firstSound);
  for (std::size_t i = firstSound; i < sounds.size(); ++i) {
    turn.tones += static_cast<int>(sounds[i].tones.size());
  }
  if (sounds.size() > firstSound) {
    turn.soundSpan =
        sounds.back().startedAt + sounds.back().seconds() - sounds[firstSound].startedAt;
  }
  turn.initiative = game.battle.initiative;
  return turn;
}

// From the start prompt through the main menu's LUTAR to the battle's commands.
void toCommandMenu(PtySession& game) {
  game.waitFor(kPrompt);
  game.readUntilQuiet(kQuiet);
  game.send("\r");
  game.waitFor("SAIR");
  game.readUntilQuiet(kQuiet);
  game.send(kDown);
  game.readUntilQuiet(kQuiet);
  game.send("\r");
  game.waitFor("FUGA");
  game.readUntilQuiet(kQuiet);
}

// ATAQUE, from the key to the last byte of the command menu that follows.
double timeTurn(PtySession& game) {
  const TimePoint pressed = game.send("\r");
  TimePoint shown = game.waitFor("FUGA", 30);
  const PtySession::Burst rest = game.readUntilQuiet(kQuiet);
  if (rest.bytes > 0) shown = rest.lastByte;
  const double measured = secondsBetween(pressed, shown);
  return measured;
}

struct MeasuredTurn {
  double onScreen = 0;
  double inWav = 0;
};

MeasuredTurn measureTurn(const std::string& binary) {
  TempDir dir;
  PtySession::Options options = recordingGame(binary, dir, {"-nointro"});
  options.environment.push_back({"ZARKOVEN_SEED", std::to_string(kAttackSeed)});
  PtySession game(options);
  toCommandMenu(game);
  const WavInfo before = readWav(wavPath(dir));

  const double measured = timeTurn(game);
  const WavInfo after = readWav(wavPath(dir));
  game.terminate();

  // The WAV also holds, as silence, the time between the battle tune and the
  // key; the turn's sound starts at its first sample that is not silent.
  const std::vector<std::int16_t> samples = readWavSamples(wavPath(dir), after, before.frames());
  std::size_t silent = 0;
  while (silent < samples.size() && samples[silent] == 0) ++silent;
  const double wavSpan = static_cast<double>(samples.size() - silent) / after.sampleRate;
  return {measured, wavSpan};
}

std::vector<Figure> attackTurn(const std::string& binary) {
  const ExpectedTurn expected = replayTurn({"-nointro"});
  std::vector<double> onScreen, inWav;
  for (int run = 0; run < kTurnRuns; ++run) {
    const MeasuredTurn turn = measureTurn(binary);
    onScreen.push_back(turn.onScreen);
    inWav.push_back(turn.inWav);
  }
  const auto worst = [](const std::vector<double>& values, double exact) {
    double far = values.front();
    for (double v : values) {
      if (std::abs(v - exact) > std::abs(far - exact)) far = v;
    }
    return 1000 * (far - exact);
  };
  const double measured = median(onScreen);
  const double wavSpan = median(inWav);

  const char* order = expected.initiative <= 50 ? "hero first" : "monster first";
  const std::string why =
      "exact = the same turn replayed headless with the same seed: its tones plus its waits "
      "(sleepOrKey, empty counts).";
  return {
      {printed("One ATAQUE turn on screen (seed %u, %s, both attack)", kAttackSeed, order),
       printed("%.4f s key to next command menu, median of %d: %s (farthest %+.1f ms)", measured,
               kTurnRuns, comparison(measured, expected.seconds).c_str(),
               worst(onScreen, expected.seconds)),
       printed("exact %.4f s = %d tones %.4f s + waits %.4f s; within 2 ms", expected.seconds,
               expected.tones, expected.toneSeconds, expected.seconds - expected.toneSeconds),
       why},
      {"Same turn in the WAV, first tone to last",
       printed("%.4f s, median of %d: %s (farthest %+.1f ms)", wavSpan, kTurnRuns,
               comparison(wavSpan, expected.soundSpan).c_str(), worst(inWav, expected.soundSpan)),
       printed("exact %.4f s; within 1 ms", expected.soundSpan), ""},
  };
}

// A TZ value that makes the local time of day `timeOfDay` seconds now.
std::string zoneForTimeOfDay(double timeOfDay) {
  const long utc = static_cast<long>(std::time(nullptr) % 86400);
  // POSIX: local = UTC - offset, the offset written after the zone's name.
  long offset = utc - static_cast<long>(timeOfDay);
  offset = ((offset % 86400) + 86400) % 86400;
  if (offset > 43200) offset -= 86400;
  const long size = std::labs(offset);
  return printed("ZKT%c%02ld:%02ld:%02ld", offset < 0 ? '-' : '+', size / 3600, size / 60 % 60,
                 size % 60);
}

// The ATAQUE turn under -nosound in the evening, where the single-precision
// time of day moves in steps of 7.8 ms.
Figure quietTurn(const std::string& binary) {
  const std::vector<std::string> args = {"-nosound", "-nointro"};
  const ExpectedTurn expected = replayTurn(args);
  constexpr double kStartsAt = 20 * 3600 - 2;
  TempDir dir;
  PtySession::Options options{binary, args, {}, dir.path()};
  options.environment.push_back({"ZARKOVEN_SEED", std::to_string(kAttackSeed)});
  options.environment.push_back({"TZ", zoneForTimeOfDay(kStartsAt)});
  PtySession game(options);
  toCommandMenu(game);
  const double measured = timeTurn(game);
  game.terminate();
  return {printed("Quiet ATAQUE turn at 20:00 (-nosound, seed %u)", kAttackSeed),
          printed("%.4f s key to next command menu: %s", measured,
                  comparison(measured, expected.seconds).c_str()),
          printed("exact %.4f s; within 5 ms", expected.seconds),
          printed("The game started with TZ=%s, so its clock begins at 19:59:58 local time; "
                  "exact = the same turn replayed headless with the same seed under -nosound "
                  "(quiet waits, empty counts and pauses).",
                  zoneForTimeOfDay(kStartsAt).c_str())};
}

}  // namespace

std::vector<Figure> soundFigures(const std::string& binary) {
  std::vector<Figure> figures;
  for (bool underLoad : {false, true}) {
    try {
      figures.push_back(entrySweep(binary, underLoad));
    } catch (const std::exception& e) {
      figures.push_back(failed("Entry sweep in the WAV", e));
    }
  }
  try {
    figures.push_back(openingTunes(binary));
  } catch (const std::exception& e) {
    figures.push_back(failed("Opening tunes in the WAV", e));
  }
  try {
    for (const Figure& f : attackTurn(binary)) figures.push_back(f);
  } catch (const std::exception& e) {
    figures.push_back(failed("ATAQUE turn with sound", e));
  }
  try {
    figures.push_back(quietTurn(binary));
  } catch (const std::exception& e) {
    figures.push_back(failed("Quiet ATAQUE turn at 20:00", e));
  }
  return figures;
}

}  // namespace zarkoven::bench
