// SPDX-License-Identifier: GPL-2.0-or-later
// The real binary at the main menu, beside a minimal ncurses menu program
// (bench/curses_peer.c) measured the same way in the same run: start-up to the
// prompt, peak memory, idle CPU and wake-ups, the bytes of the whole menu and
// of a cursor move, and a move's latency. The peer draws the very screen the
// game shows (the game's menu, run headless, handed to it as text) with the
// same glyphs, once without colour and once in the game's colours. Idle is
// measured twice for the game: without a sound device, and with SDL's dummy
// audio driver after the entry sweep has opened it.

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench.h"
#include "pty_session.h"
#include "support/rig.h"

namespace zarkoven::bench {
namespace {

constexpr const char* kDown = "\x1b[B";
constexpr int kMoves = 50;
constexpr int kStarts = 10;
constexpr double kIdleSeconds = 5;

// One program to measure. Both are driven by the same keys, so each must show kPrompt first and
// its menuText after Enter.
struct Program {
  std::string name;
  PtySession::Options options;
  std::string menuText;  // shown once the menu is up
};

// The fields of the options are the binary, its arguments, extra environment settings and the
// working directory. With -nosound, SDL must not be mapped at all, which terminalFigures checks.
Program game(const std::string& binary, const TempDir& dir) {
  return {"game", {binary, {"-nosound", "-nointro"}, {}, dir.path()}, "SAIR"};
}

// The main menu of a new game as the game shows it: its rows of text, and the
// one colour pair of everything written on it.
struct MenuScreen {
  std::vector<std::string> rows;
  int fg = 7;
  int bg = 0;
};

MenuScreen gameMenu() {
  testing::Rig rig;
  rig.keys.type(keys::enter);
  if (rig.runProgram({"-nosound", "-nointro"})) {
    throw std::runtime_error("the headless game ended before its main menu");
  }
  const TextScreen& shown = rig.display.shown;
  MenuScreen menu;
  std::set<std::pair<int, int>> pairs;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    menu.rows.push_back(shown.rowText(row));
    for (int column = 1; column <= shown.columns(); ++column) {
      const Cell& cell = shown.at(row, column);
      if (cell.code != ' ') pairs.insert({cell.fg, cell.bg});
    }
  }
  while (!menu.rows.empty() && menu.rows.back().empty()) menu.rows.pop_back();
  if (shown.toText().find("SAIR") == std::string::npos) {
    throw std::runtime_error("the headless game did not show its main menu");
  }
  if (pairs.size() != 1) {
    throw std::runtime_error("the main menu has more than one colour pair: the peer draws one");
  }
  menu.fg = pairs.begin()->first;
  menu.bg = pairs.begin()->second;
  return menu;
}

// The menu for the peer, written into the run's directory.
std::string writeMenu(const TempDir& dir, const MenuScreen& menu) {
  const std::string path = dir.path() + "/menu.txt";
  std::ofstream out(path);
  for (const std::string& row : menu.rows) out << row << '\n';
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
  return path;
}

// The peer in the game's colours, or with none.
Program peer(const TempDir& dir, const MenuScreen& menu, bool coloured) {
  std::vector<std::string> args{writeMenu(dir, menu)};
  if (coloured) {
    args.push_back(std::to_string(menu.fg));
    args.push_back(std::to_string(menu.bg));
  }
  return {coloured ? "peer in colour" : "peer",
          {ZARKOVEN_CURSES_PEER, std::move(args), {}, dir.path()},
          "SAIR"};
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
  idle.threads = threadCount(pid);
  return idle;
}

struct Menu {
  bool sdlMapped = false;
  long hwmKb = 0;
  long rssKb = 0;
  // From the key at the start prompt until the menu has been drawn.
  std::size_t menuBytes = 0;
  Idle idle;
  double bytesPerMove = 0;
  double latencyMedian = 0;
  double latencyMax = 0;
};

// What to measure at the menu besides its memory and its bytes.
struct AtMenu {
  bool idle = true;
  bool moves = false;
  // Idle only once the silence has closed the sound device.
  bool deviceClosed = false;
};

// A thread that ends takes its switches with it: the idle device is measured
// once the silence has closed it and SDL's audio thread is gone.
void waitForDeviceClosed(PtySession& session) {
  const TimePoint from = SteadyClock::now();
  while (audioThreadRuns(session.pid())) {
    if (secondsBetween(from, SteadyClock::now()) > 10) {
      throw std::runtime_error("the sound device stayed open at an idle menu");
    }
    // Paces the polling in short steps while still reading whatever the program writes.
    session.readUntilQuiet(0.05, 0.05);
  }
}

Menu atMenu(const Program& program, const AtMenu& what) {
  PtySession session(program.options);
  session.waitFor(kPrompt);
  session.readUntilQuiet(kQuiet);
  const std::size_t before = session.output().size();
  session.send("\r");
  session.waitFor(program.menuText);
  session.readUntilQuiet(kQuiet);
  Menu menu;
  menu.menuBytes = session.output().size() - before;
  std::ifstream maps("/proc/" + std::to_string(session.pid()) + "/maps");
  const std::string mapped{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
  menu.sdlMapped = mapped.find("libSDL2") != std::string::npos;
  menu.hwmKb = statusKb(session.pid(), "VmHWM:");
  menu.rssKb = statusKb(session.pid(), "VmRSS:");
  if (what.deviceClosed) waitForDeviceClosed(session);
  if (what.idle) menu.idle = idleAt(session);
  if (what.moves) {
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

double startOnce(const PtySession::Options& options) {
  PtySession session(options);
  const double seconds = secondsBetween(session.spawnedAt(), session.waitFor(kPrompt));
  session.send("\x1b");
  session.waitForExit();
  return seconds;
}

// For example, 3 against 2 gives "1.50x the peer". A peer value of 0 gets its own text, since
// there is nothing to divide by.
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
  MenuScreen menu;
  try {
    menu = gameMenu();
  } catch (const std::exception& e) {
    figures.push_back(failed("The game's main menu for the peer", e));
    return figures;
  }
  try {
    TempDir dir;
    const Menu g = atMenu(game(binary, dir), {.moves = true});
    const Menu p = atMenu(peer(dir, menu, false), {.moves = true});
    const Menu c = atMenu(peer(dir, menu, true), {.idle = false, .moves = true});
    const Menu d = atMenu(gameWithDevice(binary, dir), {.deviceClosed = true});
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
                       "<= 20 and <= the peer",
                       "Down keys (ESC [ B), each read until the output has been quiet for "
                       "100 ms; mean of 50. The peer draws the game's own menu (its rows of "
                       "text from the game run headless) with the same glyphs, \"►\" "
                       "included, and no colour."});
    figures.push_back({"Bytes per main-menu cursor move, peer in the game's colours",
                       printed("%.1f; peer %.1f: %s", g.bytesPerMove, c.bytesPerMove,
                               ratio(g.bytesPerMove, c.bytesPerMove).c_str()),
                       "<= the peer",
                       printed("The same peer with the whole menu in the game's colour pair "
                               "(%d on %d), as the game draws it.",
                               menu.fg, menu.bg)});
    figures.push_back(
        {"The whole main menu drawn (bytes)",
         printed("%zu B; peer %zu B: %s", g.menuBytes, p.menuBytes,
                 ratio(static_cast<double>(g.menuBytes), static_cast<double>(p.menuBytes)).c_str()),
         "<= the peer",
         "Everything written from the key at the start prompt until the menu "
         "has been quiet for 100 ms, the game's switch to the full screen "
         "included (the peer switches before its prompt)."});
    figures.push_back(
        {"The whole main menu drawn, peer in the game's colours",
         printed("%zu B; peer %zu B: %s", g.menuBytes, c.menuBytes,
                 ratio(static_cast<double>(g.menuBytes), static_cast<double>(c.menuBytes)).c_str()),
         "<= the peer", ""});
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
    const PtySession::Options gameOptions = game(binary, dir).options;
    const PtySession::Options peerOptions = peer(dir, menu, false).options;
    const InTurn s = inTurn(
        kStarts, [&] { return startOnce(gameOptions); }, [&] { return startOnce(peerOptions); });
    figures.push_back(
        {"Start-up to the prompt (fork to text)",
         printed("%.2f ms; peer %.2f ms: %.2fx the peer", 1000 * s.game, 1000 * s.peer, s.ratio),
         "<= 1.5x the peer",
         "10 rounds of one start of the game (-nosound -nointro) then one of the "
         "peer, each from the fork to the prompt's text on the pseudo-terminal: "
         "the medians of each, and the median of the rounds' ratios."});
  } catch (const std::exception& e) {
    figures.push_back(failed("Start-up to the prompt", e));
  }
  return figures;
}

}  // namespace zarkoven::bench
