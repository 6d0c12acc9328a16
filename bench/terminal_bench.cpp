// SPDX-License-Identifier: GPL-2.0-or-later
// The real binary at the main menu, beside a minimal ncurses menu program
// (bench/curses_peer.c) measured the same way in the same run: start-up to the
// prompt, peak memory, idle CPU and wake-ups, bytes and latency of a cursor
// move. Idle is measured twice for the game: without a sound device, and with
// SDL's dummy audio driver after the entry sweep has opened it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench.h"
#include "pty_session.h"

namespace zarkoven::bench {
namespace {

constexpr const char* kDown = "\x1b[B";
constexpr const char* kPrompt = "Pressione qualquer tecla para iniciar";
constexpr double kQuiet = 0.100;
constexpr int kMoves = 50;
constexpr int kStarts = 10;
constexpr double kIdleSeconds = 5;

struct Program {
  std::string name;
  PtySession::Options options;
  std::string menuText;  // shown once the menu is up
};

Program game(const std::string& binary, const TempDir& dir) {
  return {"game", {binary, {"-nosound", "-nointro"}, {}, dir.path()}, "SAIR"};
}

Program peer(const TempDir& dir) {
  return {"peer", {ZARKOVEN_CURSES_PEER, {}, {}, dir.path()}, "SAIR"};
}

// The game with sound, on SDL's dummy driver: the sweep opens the device.
Program gameWithDevice(const std::string& binary, const TempDir& dir) {
  return {"game, dummy audio device",
          {binary,
           {"-nointro"},
           {{"ZARKOVEN_AUDIO", "auto"}, {"SDL_AUDIODRIVER", "dummy"}},
           dir.path()},
          "SAIR"};
}

// The process's threads, each as its directory under /proc.
std::vector<std::filesystem::path> tasksOf(pid_t pid) {
  std::vector<std::filesystem::path> tasks;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    tasks.push_back(task.path());
  }
  return tasks;
}

// Context switches of all the process's threads, voluntary or not.
long contextSwitches(pid_t pid) {
  long total = 0;
  for (const std::filesystem::path& task : tasksOf(pid)) {
    std::ifstream status(task / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos) {
        total += std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  return total;
}

int threads(pid_t pid) { return static_cast<int>(tasksOf(pid).size()); }

struct Idle {
  double cpuPercent = 0;
  double microseconds = 0;
  long wakeUps = 0;
  int threads = 0;
  double seconds = 0;
};

Idle idleAt(PtySession& session) {
  const pid_t pid = session.pid();
  const double cpuBefore = cpuSecondsFromClock(pid);
  const long switchesBefore = contextSwitches(pid);
  const TimePoint from = SteadyClock::now();
  session.readUntilQuiet(kIdleSeconds, kIdleSeconds);
  Idle idle;
  idle.seconds = secondsBetween(from, SteadyClock::now());
  const double used = cpuSecondsFromClock(pid) - cpuBefore;
  idle.cpuPercent = 100 * used / idle.seconds;
  idle.microseconds = 1e6 * used;
  idle.wakeUps = contextSwitches(pid) - switchesBefore;
  idle.threads = threads(pid);
  return idle;
}

struct Menu {
  bool sdlMapped = false;
  long hwmKb = 0;
  long rssKb = 0;
  Idle idle;
  double bytesPerMove = 0;
  std::size_t menuBytes = 0;
  double latencyMedian = 0;
  double latencyMax = 0;
};

// The sound device closes itself after a few seconds of silence; until then
// SDL's audio thread runs, and a thread that ends takes its switches with it.
bool audioThreadRuns(pid_t pid) {
  for (const std::filesystem::path& task : tasksOf(pid)) {
    std::ifstream comm(task / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.starts_with("SDLAudio")) return true;
  }
  return false;
}

void waitForDeviceClosed(PtySession& session) {
  const TimePoint from = SteadyClock::now();
  while (audioThreadRuns(session.pid())) {
    if (secondsBetween(from, SteadyClock::now()) > 10) {
      throw std::runtime_error("the sound device stayed open at an idle menu");
    }
    session.readUntilQuiet(0.05, 0.05);
  }
}

Menu atMenu(const Program& program, bool moves, bool deviceClosed = false) {
  PtySession session(program.options);
  session.waitFor(kPrompt);
  session.readUntilQuiet(kQuiet);
  const std::size_t beforeMenu = session.output().size();
  session.send("\r");
  session.waitFor(program.menuText);
  session.readUntilQuiet(kQuiet);
  Menu menu;
  menu.menuBytes = session.output().size() - beforeMenu;
  std::ifstream maps("/proc/" + std::to_string(session.pid()) + "/maps");
  const std::string mapped{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
  menu.sdlMapped = mapped.find("libSDL2") != std::string::npos;
  menu.hwmKb = statusKb(session.pid(), "VmHWM:");
  menu.rssKb = statusKb(session.pid(), "VmRSS:");
  if (deviceClosed) waitForDeviceClosed(session);
  menu.idle = idleAt(session);
  if (moves) {
    std::vector<double> latencies;
    std::size_t bytes = 0;
    for (int i = 0; i < kMoves; ++i) {
      const TimePoint sent = session.send(kDown);
      const PtySession::Burst burst = session.readUntilQuiet(kQuiet);
      if (burst.bytes == 0)
        throw std::runtime_error(program.name + ": a cursor move wrote nothing");
      bytes += burst.bytes;
      latencies.push_back(secondsBetween(sent, burst.lastByte));
    }
    menu.bytesPerMove = static_cast<double>(bytes) / kMoves;
    menu.latencyMedian = median(latencies);
    menu.latencyMax = *std::max_element(latencies.begin(), latencies.end());
  }
  session.terminate();
  return menu;
}

double startUp(const PtySession::Options& options) {
  std::vector<double> times;
  for (int i = 0; i < kStarts; ++i) {
    PtySession session(options);
    times.push_back(secondsBetween(session.spawnedAt(), session.waitFor(kPrompt)));
    session.send("\x1b");
    session.waitForExit();
  }
  return median(times);
}

std::string ratio(double value, double peerValue) {
  return peerValue > 0 ? printed("%.2fx the peer", value / peerValue) : "peer at 0";
}

std::string idleText(const Idle& idle) {
  return printed("%.4f %% of a core (%.0f us in %.1f s), %ld wake-ups, %d thread%s",
                 idle.cpuPercent, idle.microseconds, idle.seconds, idle.wakeUps, idle.threads,
                 idle.threads == 1 ? "" : "s");
}

}  // namespace

std::vector<Figure> terminalFigures(const std::string& binary) {
  std::vector<Figure> figures;
  try {
    TempDir dir;
    const Menu g = atMenu(game(binary, dir), true);
    const Menu p = atMenu(peer(dir), true);
    const Menu d = atMenu(gameWithDevice(binary, dir), false, true);
    if (g.sdlMapped) throw std::runtime_error("the silent game has SDL mapped");
    if (!d.sdlMapped) throw std::runtime_error("the game with sound did not open SDL");
    figures.push_back({"Idle at the main menu, no device (-nosound)",
                       idleText(g.idle) + "; peer: " + idleText(p.idle), "0",
                       "CPU time from the process's CPU-time clock (all threads) and context "
                       "switches of all its threads from /proc/PID/task/*/status, over 5 s "
                       "while the menu waits for a key."});
    figures.push_back({"Idle at the main menu, SDL dummy audio device", idleText(d.idle), "0",
                       "The game with sound on SDL_AUDIODRIVER=dummy, after the entry sweep has "
                       "opened the device and the silence at the menu has closed it again; a "
                       "running SDL 2 device wakes about 86 times a second."});
    figures.push_back({"Peak memory at the main menu, no sound (VmHWM)",
                       printed("%.1f MB (VmRSS %.1f MB); peer %.1f MB: %s", g.hwmKb / 1024.0,
                               g.rssKb / 1024.0, p.hwmKb / 1024.0, ratio(g.hwmKb, p.hwmKb).c_str()),
                       "<= 4 MB", ""});
    figures.push_back({"Bytes per main-menu cursor move",
                       printed("%.1f; peer %.1f: %s", g.bytesPerMove, p.bytesPerMove,
                               ratio(g.bytesPerMove, p.bytesPerMove).c_str()),
                       "<= the peer",
                       "Down keys (ESC [ B), each read until the output has been quiet for "
                       "100 ms; mean of 50."});
    figures.push_back({"Bytes of the whole main menu drawn",
                       printed("%zu; peer %zu: %s", g.menuBytes, p.menuBytes,
                               ratio(g.menuBytes, p.menuBytes).c_str()),
                       "<= the peer",
                       "From the key at the prompt until the output has been quiet for 100 ms."});
    figures.push_back(
        {"Key press to updated screen (last byte)",
         printed("%.2f ms median (max %.2f); peer %.2f ms (max %.2f): %s", 1000 * g.latencyMedian,
                 1000 * g.latencyMax, 1000 * p.latencyMedian, 1000 * p.latencyMax,
                 ratio(g.latencyMedian, p.latencyMedian).c_str()),
         "", ""});
  } catch (const std::exception& e) {
    figures.push_back(failed("Main menu: idle, memory, bytes, latency", e));
  }
  try {
    TempDir dir;
    const double g = startUp(game(binary, dir).options);
    const double p = startUp(peer(dir).options);
    figures.push_back(
        {"Start-up to the prompt (fork to text)",
         printed("%.2f ms; peer %.2f ms: %s", 1000 * g, 1000 * p, ratio(g, p).c_str()),
         "<= 1.5x the peer",
         "Median of 10 starts each, -nosound -nointro, from the fork to the "
         "prompt's text on the pseudo-terminal."});
  } catch (const std::exception& e) {
    figures.push_back(failed("Start-up to the prompt", e));
  }
  return figures;
}

}  // namespace zarkoven::bench
