// The real binary at the main menu: idle CPU, bytes and latency of a cursor
// move, start-up time and memory.

#include <algorithm>
#include <stdexcept>

#include "bench.h"
#include "pty_session.h"

namespace zarkoven::bench {
namespace {

constexpr const char* kDown = "\x1b[B";
constexpr const char* kPrompt = "Pressione qualquer tecla para iniciar";
constexpr double kQuiet = 0.100;
constexpr int kMoves = 50;
constexpr int kStarts = 10;
constexpr double kIdleSeconds = 10;

PtySession::Options quietGame(const std::string& binary, const TempDir& dir) {
  return {binary, {"-nosound", "-nointro"}, {}, dir.path()};
}

void atMainMenu(const std::string& binary, std::vector<Figure>& figures) {
  TempDir dir;
  PtySession game(quietGame(binary, dir));
  game.waitFor(kPrompt);
  game.readUntilQuiet(kQuiet);
  const std::size_t beforePaint = game.output().size();
  game.send("\r");
  game.waitFor("SAIR");
  game.readUntilQuiet(kQuiet);
  const std::size_t paintBytes = game.output().size() - beforePaint;

  const long hwm = statusKb(game.pid(), "VmHWM:");
  const long rss = statusKb(game.pid(), "VmRSS:");

  const double statBefore = cpuSecondsFromStat(game.pid());
  const double clockBefore = cpuSecondsFromClock(game.pid());
  const TimePoint idleFrom = SteadyClock::now();
  const PtySession::Burst idle = game.readUntilQuiet(kIdleSeconds, kIdleSeconds);
  const double wall = secondsBetween(idleFrom, SteadyClock::now());
  const double statUsed = cpuSecondsFromStat(game.pid()) - statBefore;
  const double clockUsed = cpuSecondsFromClock(game.pid()) - clockBefore;
  figures.push_back(
      {"CPU while the main menu waits 10 s for a key",
       printed("%.4f %% of a core (%.0f us in %.1f s, after %.1f ms to reach the menu; "
               "/proc stat: %.0f ms)%s",
               100 * clockUsed / wall, 1e6 * clockUsed, wall, 1000 * clockBefore, 1000 * statUsed,
               idle.bytes ? printed(", %zu bytes written", idle.bytes).c_str() : ""),
       "< 0.5 %",
       "CPU time from the game process's CPU-time clock (clock_getcpuclockid, all "
       "threads, nanoseconds); /proc/PID/stat (utime + stime) counts in clock ticks "
       "of 10 ms."});

  std::vector<double> latencies;
  std::size_t moveBytes = 0;
  for (int i = 0; i < kMoves; ++i) {
    const TimePoint sent = game.send(kDown);
    const PtySession::Burst burst = game.readUntilQuiet(kQuiet);
    if (burst.bytes == 0) throw std::runtime_error("a cursor move wrote nothing");
    moveBytes += burst.bytes;
    latencies.push_back(secondsBetween(sent, burst.lastByte));
  }
  figures.push_back({"Bytes to the terminal per main-menu cursor move",
                     printed("%.1f (mean of %d moves; first full paint %zu)",
                             static_cast<double>(moveBytes) / kMoves, kMoves, paintBytes),
                     "< 100",
                     "Down keys (ESC [ B), each read until the output has been quiet for 100 ms; "
                     "the first paint counts from the Enter at the start prompt."});
  figures.push_back({"Key press to updated screen (last byte)",
                     printed("%.2f ms median of %d moves (max %.2f ms)", 1000 * median(latencies),
                             kMoves, 1000 * *std::max_element(latencies.begin(), latencies.end())),
                     "< 5 ms", ""});
  figures.push_back({"Peak memory at the main menu (VmHWM)",
                     printed("%.1f MB (VmRSS %.1f MB)", hwm / 1024.0, rss / 1024.0), "", ""});
  game.terminate();
}

void startUp(const std::string& binary, std::vector<Figure>& figures) {
  std::vector<double> times;
  for (int i = 0; i < kStarts; ++i) {
    TempDir dir;
    PtySession game(quietGame(binary, dir));
    times.push_back(secondsBetween(game.spawnedAt(), game.waitFor(kPrompt)));
    game.send("\x1b");
    game.waitForExit();
  }
  figures.push_back({"Start-up to the banner's prompt (fork to text)",
                     printed("%.1f ms median of %d (min %.1f, max %.1f)", 1000 * median(times),
                             kStarts, 1000 * *std::min_element(times.begin(), times.end()),
                             1000 * *std::max_element(times.begin(), times.end())),
                     "", ""});
}

}  // namespace

std::vector<Figure> terminalFigures(const std::string& binary) {
  std::vector<Figure> figures;
  try {
    atMainMenu(binary, figures);
  } catch (const std::exception& e) {
    figures.push_back(failed("Main menu: CPU, bytes, latency, memory", e));
  }
  try {
    startUp(binary, figures);
  } catch (const std::exception& e) {
    figures.push_back(failed("Start-up to the banner", e));
  }
  return figures;
}

}  // namespace zarkoven::bench
