// SPDX-License-Identifier: GPL-2.0-or-later
// The real binary with sound on a real sound server: a PulseAudio of the
// bench's own on a null sink (SoundServer), reached through SDL's PulseAudio
// driver as a player's desktop would. How late the first screen after the
// first sound is (the device opens for that sound), the wake-ups of the game
// and of the server while the open device waits out its silence and after it
// has closed, and the game's peak memory with the device open.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench.h"
#include "pty_session.h"

namespace zarkoven::bench {
namespace {

constexpr const char* kIntroPrompt = "P R E S S I O N E";
constexpr int kSweepRuns = 3;
// How often the threads are read while the device waits to close.
constexpr double kReadEvery = 0.020;
// The silence after the close over which the idle game and server are read.
constexpr double kClosedSeconds = 3;

PtySession::Options onServer(const std::string& binary, const TempDir& dir,
                             const SoundServer& server, std::vector<std::string> args) {
  return {binary,
          std::move(args),
          {{"ZARKOVEN_AUDIO", "auto"},
           {"SDL_AUDIODRIVER", "pulseaudio"},
           {"PULSE_SERVER", server.address()}},
          dir.path()};
}

// The wake-ups and CPU time of the game and of the server over a span.
struct Span {
  double seconds = 0;
  long gameWakeUps = 0;
  double gameCpu = 0;
  int gameThreads = 0;
  long serverWakeUps = 0;
  double serverCpu = 0;
};

class SpanMeter {
 public:
  SpanMeter(pid_t game, pid_t server)
      : game_(game),
        server_(server),
        gameSwitches_(game),
        serverSwitches_(server),
        gameCpu_(cpuSecondsFromClock(game)),
        serverCpu_(cpuSecondsFromClock(server)),
        from_(SteadyClock::now()) {}
  void read() {
    gameSwitches_.read();
    serverSwitches_.read();
  }
  Span span() {
    read();
    Span s;
    s.seconds = secondsBetween(from_, SteadyClock::now());
    s.gameWakeUps = gameSwitches_.total();
    s.gameCpu = cpuSecondsFromClock(game_) - gameCpu_;
    s.gameThreads = threadCount(game_);
    s.serverWakeUps = serverSwitches_.total();
    s.serverCpu = cpuSecondsFromClock(server_) - serverCpu_;
    return s;
  }

 private:
  pid_t game_;
  pid_t server_;
  SwitchCounter gameSwitches_;
  SwitchCounter serverSwitches_;
  double gameCpu_;
  double serverCpu_;
  TimePoint from_;
};

std::string spanText(const Span& s) {
  return printed(
      "in %.2f s: game %ld wake-ups, %.0f us CPU, %d threads after; sound server %ld wake-ups "
      "(%.0f a second), %.0f us CPU",
      s.seconds, s.gameWakeUps, 1e6 * s.gameCpu, s.gameThreads, s.serverWakeUps,
      s.serverWakeUps / s.seconds, 1e6 * s.serverCpu);
}

std::string lateness(double measured, double exact) {
  return printed("%+.1f ms", 1000 * (measured - exact));
}

struct SweepRun {
  double menuAfter = 0;
  long hwmKb = 0;
  long rssKb = 0;
  Span open;
  Span closed;
};

// From the key at the start prompt (-nointro) to the main menu after the
// sweep; with `idle`, then the rest of the device's silence until it closes,
// and as long again after.
SweepRun sweep(const std::string& binary, const SoundServer& server, bool idle) {
  TempDir dir;
  PtySession game(onServer(binary, dir, server, {"-nointro"}));
  game.waitFor(kPrompt);
  game.readUntilQuiet(kQuiet);
  const TimePoint pressed = game.send("\r");
  SweepRun run;
  run.menuAfter = secondsBetween(pressed, game.waitFor("SAIR", 30));
  if (!idle) return run;
  if (!audioThreadRuns(game.pid()))
    throw std::runtime_error("no sound device open after the sweep");
  run.hwmKb = statusKb(game.pid(), "VmHWM:");
  run.rssKb = statusKb(game.pid(), "VmRSS:");
  SpanMeter open(game.pid(), server.pid());
  while (audioThreadRuns(game.pid())) {
    if (secondsBetween(pressed, SteadyClock::now()) > 20) {
      throw std::runtime_error("the sound device stayed open at an idle menu");
    }
    open.read();
    game.readUntilQuiet(kReadEvery, kReadEvery);
  }
  run.open = open.span();
  SpanMeter closed(game.pid(), server.pid());
  game.readUntilQuiet(kClosedSeconds, kClosedSeconds);
  run.closed = closed.span();
  game.terminate();
  return run;
}

std::vector<Figure> sweepFigures(const std::string& binary, const SoundServer& server) {
  const double exact = sweepSeconds();
  std::vector<SweepRun> runs;
  std::vector<double> after;
  for (int i = 0; i < kSweepRuns; ++i) {
    runs.push_back(sweep(binary, server, i == 0));
    after.push_back(runs.back().menuAfter);
  }
  double farthest = after.front();
  for (double a : after) {
    if (std::abs(a - exact) > std::abs(farthest - exact)) farthest = a;
  }
  const SweepRun& first = runs.front();
  return {
      {"Entry sweep on a real sound server (PulseAudio)",
       printed("menu shown %.4f s after the key, median of %d: %s (farthest %s)", median(after),
               kSweepRuns, lateness(median(after), exact).c_str(),
               lateness(farthest, exact).c_str()),
       printed("exact %.5f s; within 2 ms", exact),
       "-nointro with sound, SDL_AUDIODRIVER=pulseaudio on a PulseAudio of the bench's own "
       "(a null sink): the sweep's first tone opens the device. From the key at the start "
       "prompt to the main menu's text."},
      {"Sound device open, silent at the main menu (PulseAudio)", spanText(first.open), "",
       "From the main menu after the sweep until the device has closed itself after its 3 s "
       "of silence (SDL's audio thread gone): context switches of every thread, read every "
       "20 ms so that a thread that ends is counted up to its end."},
      {"Sound device closed, idle at the main menu (PulseAudio)", spanText(first.closed),
       "game 0 wake-ups", "The 3 s after the close, measured the same way."},
      {"Peak memory at the main menu, sound on a real device (VmHWM)",
       printed("%.1f MB (VmRSS %.1f MB)", first.hwmKb / 1024.0, first.rssKb / 1024.0), "",
       "Right after the sweep, the device open: SDL and the PulseAudio client libraries "
       "loaded."},
  };
}

Figure openingPrompt(const std::string& binary, const SoundServer& server) {
  const double exact = openingSeconds();
  TempDir dir;
  PtySession game(onServer(binary, dir, server, {}));
  game.waitFor(kPrompt);
  game.readUntilQuiet(kQuiet);
  const TimePoint pressed = game.send("\r");
  const double after = secondsBetween(pressed, game.waitFor(kIntroPrompt, 60));
  game.terminate();
  return {"Opening's prompt on a real sound server (PulseAudio)",
          printed("shown %.4f s after the key: %s", after, lateness(after, exact).c_str()),
          printed("exact %.4f s; within 2 ms", exact),
          "The opening's three tunes with sound on the bench's PulseAudio: the first tune opens "
          "the device. From the key at the start prompt to the opening's prompt."};
}

}  // namespace

std::vector<Figure> deviceFigures(const std::string& binary) {
  std::vector<Figure> figures;
  try {
    const SoundServer server;
    try {
      for (const Figure& f : sweepFigures(binary, server)) figures.push_back(f);
    } catch (const std::exception& e) {
      figures.push_back(failed("Entry sweep and idle on a real sound server", e));
    }
    try {
      figures.push_back(openingPrompt(binary, server));
    } catch (const std::exception& e) {
      figures.push_back(failed("Opening's prompt on a real sound server", e));
    }
  } catch (const std::exception& e) {
    figures.push_back(failed("A real sound server", e));
  }
  return figures;
}

}  // namespace zarkoven::bench
