// The real binary on the real clock, its speaker recording into a WAV file:
// the entry sweep, the opening tunes and one ATAQUE turn, each compared with
// its exact length. The exact lengths come from the same program run headless
// on the doubles, where every sound is recorded with its tones and the clock
// advances only by the game's own waits.

#include <cmath>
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

constexpr const char* kPrompt = "Pressione qualquer tecla para iniciar";
constexpr const char* kIntroPrompt = "P R E S S I O N E";
constexpr const char* kUp = "\x1b[A";
constexpr const char* kDown = "\x1b[B";
constexpr double kQuiet = 0.100;
constexpr int kSweepTones = 50;
// A short first battle whose first turn has both attacks.
constexpr unsigned kAttackSeed = 7;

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

Figure entrySweep(const std::string& binary) {
  Rig rig;
  std::size_t tones = 0;
  replay(rig, rig.game, {"-nointro"}, {keys::enter}, [](int) {});
  for (const auto& s : rig.speaker.sounds) tones += s.tones.size();
  const double exact = kSweepTones / Console::kTicksPerSecond;
  if (tones != kSweepTones || std::abs(soundSeconds(rig.speaker.sounds, 0) - exact) > 1e-9) {
    throw std::runtime_error(printed("the sweep has %zu tones of %.6f s in all", tones,
                                     soundSeconds(rig.speaker.sounds, 0)));
  }

  TempDir dir;
  PtySession game(recordingGame(binary, dir, {"-nointro"}));
  game.waitFor(kPrompt);
  game.readUntilQuiet(kQuiet);
  const TimePoint pressed = game.send("\r");
  const double menuAfter = secondsBetween(pressed, game.waitFor("SAIR"));
  quitFromMainMenu(game);
  const WavInfo wav = readWav(wavPath(dir));
  return {"Entry sweep in the WAV (-nointro, with sound)",
          printed("%.4f s = %llu samples at %d Hz: %s; menu shown %.3f s after the key",
                  wav.seconds(), static_cast<unsigned long long>(wav.frames()), wav.sampleRate,
                  comparison(wav.seconds(), exact).c_str(), menuAfter),
          printed("exact %.4f s (50 ticks of 1/18.2 s)", exact),
          "The WAV's data size (samples / rate) after quitting at the main menu: only the sweep "
          "was played."};
}

Figure openingTunes(const std::string& binary) {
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

ExpectedTurn replayTurn() {
  Rig rig;
  SystemRandom random(kAttackSeed);
  Platform platform{rig.display, rig.keys, rig.clock, rig.speaker, random, rig.files};
  Game game(platform);
  ExpectedTurn turn;
  double keyAt = 0;
  std::size_t firstSound = 0;
  // Banner prompt, main menu (Down to LUTAR, Enter), then ATAQUE.
  replay(rig, game, {"-nointro"}, {keys::enter, keys::down, keys::enter, keys::enter}, [&](int n) {
    if (n == 4) {
      keyAt = rig.clock.elapsed();
      firstSound = rig.speaker.sounds.size();
    } else if (n == 5) {
      turn.seconds = rig.clock.elapsed() - keyAt;
    }
  });
  const auto& sounds = rig.speaker.sounds;
  if (turn.seconds == 0 || sounds.size() <= firstSound) {
    throw std::runtime_error("the headless turn did not come back to the command menu");
  }
  turn.toneSeconds = soundSeconds(sounds, firstSound);
  for (std::size_t i = firstSound; i < sounds.size(); ++i) {
    turn.tones += static_cast<int>(sounds[i].tones.size());
  }
  turn.soundSpan = sounds.back().startedAt + sounds.back().seconds() - sounds[firstSound].startedAt;
  turn.initiative = game.battle.initiative;
  return turn;
}

std::vector<Figure> attackTurn(const std::string& binary) {
  const ExpectedTurn expected = replayTurn();

  TempDir dir;
  PtySession::Options options = recordingGame(binary, dir, {"-nointro"});
  options.environment.push_back({"ZARKOVEN_SEED", std::to_string(kAttackSeed)});
  PtySession game(options);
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
  const WavInfo before = readWav(wavPath(dir));

  const TimePoint pressed = game.send("\r");
  TimePoint shown = game.waitFor("FUGA", 30);
  const PtySession::Burst rest = game.readUntilQuiet(kQuiet);
  if (rest.bytes > 0) shown = rest.lastByte;
  const double measured = secondsBetween(pressed, shown);
  const WavInfo after = readWav(wavPath(dir));
  game.terminate();

  // The WAV also holds, as silence, the time between the battle tune and the
  // key; the turn's sound starts at its first sample that is not silent.
  const std::vector<std::int16_t> samples = readWavSamples(wavPath(dir), after, before.frames());
  std::size_t silent = 0;
  while (silent < samples.size() && samples[silent] == 0) ++silent;
  const double wavSpan = static_cast<double>(samples.size() - silent) / after.sampleRate;

  const char* order = expected.initiative <= 50 ? "hero first" : "monster first";
  const std::string why =
      "exact = the same turn replayed headless with the same seed: its tones plus its waits "
      "(sleepOrKey, empty counts).";
  return {
      {printed("One ATAQUE turn on screen (seed %u, %s, both attack)", kAttackSeed, order),
       printed("%.3f s key to next command menu: %s", measured,
               comparison(measured, expected.seconds).c_str()),
       printed("exact %.3f s = %d tones %.3f s + waits %.3f s", expected.seconds, expected.tones,
               expected.toneSeconds, expected.seconds - expected.toneSeconds),
       why},
      {"Same turn in the WAV, first tone to last",
       printed("%.3f s: %s", wavSpan, comparison(wavSpan, expected.soundSpan).c_str()),
       printed("exact %.3f s", expected.soundSpan), ""},
  };
}

}  // namespace

std::vector<Figure> soundFigures(const std::string& binary) {
  std::vector<Figure> figures;
  try {
    figures.push_back(entrySweep(binary));
  } catch (const std::exception& e) {
    figures.push_back(failed("Entry sweep in the WAV", e));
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
  return figures;
}

}  // namespace zarkoven::bench
