// SPDX-License-Identifier: GPL-2.0-or-later
// The real clock's waits, which only the wall clock shows: short waits in a
// row with work between them (the timeline keeps them from drifting), quietly
// and on a busy machine, and how late a wait of the window ends.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench.h"
#include "platform/system/system_clock.h"
#include "platform/window/sdl_window.h"

namespace zarkoven::bench {
namespace {

constexpr int kShortWaits = 200;
constexpr double kShortWait = 0.001;
constexpr int kWindowWaits = 20;
constexpr double kWindowWait = 0.05;

// The time the waits take in all, on the monotonic clock.
double shortWaitsInARow() {
  SystemClock clock;
  clock.restartTimeline();
  const double start = clock.monotonicSeconds();
  volatile double work = 0;
  for (int i = 0; i < kShortWaits; ++i) {
    for (int j = 0; j < 20000; ++j) work = work + j;
    clock.wait(kShortWait);
  }
  return clock.monotonicSeconds() - start;
}

Figure shortWaits(bool underLoad) {
  std::vector<double> totals;
  std::size_t busy = 0;
  {
    std::unique_ptr<BusyMachine> load;
    if (underLoad) load = std::make_unique<BusyMachine>(4);
    busy = load ? load->size() : 0;
    for (int run = 0; run < 5; ++run) totals.push_back(shortWaitsInARow());
  }
  const double exact = kShortWaits * kShortWait;
  const double typical = median(totals);
  const double worst = *std::max_element(totals.begin(), totals.end());
  return {underLoad
              ? printed("Clock: %d waits of 1 ms in a row, %zu busy processes", kShortWaits, busy)
              : printed("Clock: %d waits of 1 ms in a row, with work between", kShortWaits),
          printed("%.1f ms median of 5: %+.2f ms (farthest %+.2f ms)", 1000 * typical,
                  1000 * (typical - exact), 1000 * (worst - exact)),
          printed("%.0f ms; within 5 ms", 1000 * exact),
          underLoad ? "The same with four busy processes per CPU."
                    : "SystemClock::wait on the real clock, a little work before each wait: each "
                      "wait ends late by the wake-up time, which the next one makes up."};
}

// SDL's off-screen video driver for this measurement alone: the programs the
// bench starts after it (the game in its window) must find the X server.
class OffscreenVideo {
 public:
  OffscreenVideo() {
    if (const char* before = std::getenv("SDL_VIDEODRIVER")) before_ = before;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  ~OffscreenVideo() {
    if (before_) {
      setenv("SDL_VIDEODRIVER", before_->c_str(), 1);
    } else {
      unsetenv("SDL_VIDEODRIVER");
    }
  }
  OffscreenVideo(const OffscreenVideo&) = delete;
  OffscreenVideo& operator=(const OffscreenVideo&) = delete;

 private:
  std::optional<std::string> before_;
};

Figure windowWait() {
  const OffscreenVideo offscreen;
  std::string error;
  const std::optional<raster::Font> font = raster::loadFont(raster::kDefaultFontPath, error);
  if (!font) throw std::runtime_error(error);
  SystemClock clock;
  const std::unique_ptr<window::Window> shown = window::Window::open(*font, clock, error);
  if (!shown) throw std::runtime_error(error);
  std::vector<double> late;
  for (int i = 0; i < kWindowWaits; ++i) {
    const double deadline = clock.monotonicSeconds() + kWindowWait;
    shown->waitUntil(deadline);
    late.push_back(clock.monotonicSeconds() - deadline);
  }
  return {"Window: how late a wait of 50 ms on the clock ends",
          printed("%.2f ms median of %d (max %.2f ms)", 1000 * median(late), kWindowWaits,
                  1000 * *std::max_element(late.begin(), late.end())),
          "< 2 ms",
          "The window's wait on the clock (SDL's off-screen video driver), which keeps the window "
          "answering: from the deadline to its return."};
}

}  // namespace

std::vector<Figure> clockFigures() {
  std::vector<Figure> figures;
  for (bool underLoad : {false, true}) {
    try {
      figures.push_back(shortWaits(underLoad));
    } catch (const std::exception& e) {
      figures.push_back(failed("Clock: short waits in a row", e));
    }
  }
  try {
    figures.push_back(windowWait());
  } catch (const std::exception& e) {
    figures.push_back(failed("Window: a wait on the clock", e));
  }
  return figures;
}

}  // namespace zarkoven::bench
