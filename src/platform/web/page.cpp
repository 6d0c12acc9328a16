// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/page.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/raster/picture.h"

// The page's script (page.html) holds the canvas, the key events, the buttons,
// the gamepads and the sound; these are the game's calls into it.
EM_JS(void, pagePut, (const std::uint8_t* rgba, int x, int y, int width, int height), {
  zarkovenPage.put(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), x, y, width,
                   height);
});
EM_JS(void, pageText, (const char* text), { zarkovenPage.text(UTF8ToString(text)); });
// Seconds until the browser's next frame, or -1 when every picture put has
// been painted (or the page is hidden and paints nothing).
EM_JS(double, pageUnpaintedUntilFrame, (), { return zarkovenPage.unpaintedUntilFrame(); });
EM_ASYNC_JS(void, pageWaitForPaint, (), { await zarkovenPage.painted(); });
EM_ASYNC_JS(void, pageSleep, (double seconds), { await zarkovenPage.sleep(seconds); });
EM_ASYNC_JS(void, pageWaitForInput, (double seconds), { await zarkovenPage.nextInput(seconds); });
EM_JS(void, pageNarrate, (const char* line, bool interrupt),
      { zarkovenPage.narrate(UTF8ToString(line), interrupt); });
EM_JS(void, pageWantSound, (bool wanted), { zarkovenPage.wantSound(wanted); });
EM_ASYNC_JS(void, pageWaitForNewGame, (), { await zarkovenPage.newGameAsked(); });

namespace zarkoven::web {
namespace {

// Below this a timed wait is not slept: a browser's timers count whole
// milliseconds, and the timeline makes up the difference in the next wait.
constexpr double kShortestSleepSeconds = 0.001;

// The page whose game is playing: the page's handlers reach it through the
// few calls they make into the game.
Page* playing = nullptr;

// The picture's rows as text, in the characters a UTF-8 terminal shows.
std::string screenText(const TextScreen& screen) {
  std::string text;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    if (row > 1) text += '\n';
    text += screen.rowText(row);
  }
  return text;
}

}  // namespace

Page::Page(const raster::Font& font, MonotonicTime& time)
    : time_(time),
      picture_(font),
      rgba_(static_cast<std::size_t>(raster::kPictureWidth * raster::kGlyphHeight * 4)) {
  playing = this;
}

Page::~Page() {
  if (playing == this) playing = nullptr;
}

int Page::keyPressed(std::string_view key, unsigned modifiers) {
  if (togglesFullScreen(key, modifiers)) return 2;
  std::optional<std::string> game = keyOfPress(key, modifiers);
  if (!game) return 0;
  pressed_.push_back(std::move(*game));
  return 1;
}

bool Page::padButton(int index, bool down) {
  const std::optional<PadButton> button = padButtonAt(index);
  if (!button) return false;
  pad_.set(*button, down, time_.monotonicSeconds());
  return takePadKeys();
}

bool Page::padStick(double vertical) {
  pad_.follow(stick_, vertical, time_.monotonicSeconds());
  return takePadKeys();
}

void Page::padsGone() {
  pad_.releaseAll();
  stick_.reset();
}

bool Page::takePadKeys() {
  const std::vector<std::string> due = pad_.due(time_.monotonicSeconds());
  pressed_.insert(pressed_.end(), due.begin(), due.end());
  return !due.empty();
}

Upload Page::checkUpload(std::span<const std::uint8_t> bytes) const {
  return uploadCheck_ ? uploadCheck_(bytes) : Upload::Invalid;
}

void Page::printLine(std::string_view utf8) {
  banner_.printLine(utf8);
  bannerPending_ = !gameStarted_;
}

void Page::showBanner() {
  if (!bannerPending_) return;
  bannerPending_ = false;
  show(banner_.screen());
}

void Page::present(const TextScreen& screen) {
  gameStarted_ = true;
  bannerPending_ = false;
  show(screen);
}

void Page::repaint() {
  picture_.forget();
  show(TextScreen(shown_));
}

void Page::show(const TextScreen& screen) {
  shown_ = screen;
  const std::vector<raster::PixelRect>& changed = picture_.draw(screen);
  if (changed.empty()) return;
  const std::span<const std::uint32_t> pixels = picture_.pixels();
  for (const raster::PixelRect& rect : changed) {
    std::uint8_t* out = rgba_.data();
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
      const std::uint32_t* in =
          &pixels[static_cast<std::size_t>(y * raster::kPictureWidth + rect.x)];
      for (int x = 0; x < rect.width; ++x) {
        const std::uint32_t p = in[x];
        *out++ = static_cast<std::uint8_t>(p >> 16);
        *out++ = static_cast<std::uint8_t>(p >> 8);
        *out++ = static_cast<std::uint8_t>(p);
        *out++ = 0xFF;
      }
    }
    pagePut(rgba_.data(), rect.x, rect.y, rect.width, rect.height);
  }
  pageText(screenText(screen).c_str());
}

void Page::waitForInput(std::optional<double> deadline) {
  if (const std::optional<double> repeat = pad_.nextDue()) {
    deadline = deadline ? std::min(*deadline, *repeat) : *repeat;
  }
  pageWaitForInput(deadline ? std::max(*deadline - time_.monotonicSeconds(), 0.0) : -1);
  takePadKeys();
}

std::string Page::readKey() {
  showBanner();
  takePadKeys();
  while (pressed_.empty()) waitForInput(std::nullopt);
  std::string key = std::move(pressed_.front());
  pressed_.pop_front();
  return key;
}

bool Page::waitForKey(double seconds) {
  showBanner();
  takePadKeys();
  const double deadline = time_.monotonicSeconds() + std::max(seconds, 0.0);
  while (pressed_.empty() && deadline - time_.monotonicSeconds() > 0) waitForInput(deadline);
  return !pressed_.empty();
}

void Page::flush() {
  takePadKeys();
  pressed_.clear();
}

// A picture is on the screen before the wait after it ends wherever the
// screen can show it: when the browser's next frame comes before the
// deadline, the wait lets it paint first. A picture that a shorter wait
// follows is replaced before any frame could show it, as on a monitor at the
// same rate; the frame after it shows the screen as it then is. So a run of
// waits shorter than a frame (the beam's columns) keeps the timeline's pace
// instead of stretching each wait to a frame, and every frame painted
// meanwhile shows where the run has got to. A frame that comes late ends the
// wait late, which the timeline makes up as it does a late wake-up.
void Page::waitUntil(double deadline) {
  showBanner();
  const double untilFrame = pageUnpaintedUntilFrame();
  if (untilFrame >= 0 && deadline - time_.monotonicSeconds() >= untilFrame) pageWaitForPaint();
  for (;;) {
    const double remaining = deadline - time_.monotonicSeconds();
    if (remaining < kShortestSleepSeconds) break;
    pageSleep(remaining);
  }
  takePadKeys();
}

void Page::narrate(std::string_view line, Urgency urgency) {
  pageNarrate(std::string(line).c_str(), urgency == Urgency::Interrupt);
}

void Page::wantSound(bool wanted) { pageWantSound(wanted); }

void Page::waitForNewGame(const TextScreen& last) {
  if (gameStarted_) {
    show(last);
  } else {
    showBanner();
  }
  pageWaitForNewGame();
}

}  // namespace zarkoven::web

// The page's calls into the game. Each returns at once: the page's handlers
// run while the game sleeps in one of its waits.

// A key press in the page, its KeyboardEvent.key as UTF-8: 1 when it is a
// key of the game (queued, and kept from the browser), 2 when it switches
// full screen, 0 when the browser is to have it.
extern "C" EMSCRIPTEN_KEEPALIVE int zarkovenKeyPressed(const char* key, unsigned modifiers) {
  using zarkoven::web::playing;
  if (!playing || !key) return 0;
  return playing->keyPressed(std::string_view(key, strnlen(key, 64)), modifiers);
}

// A gamepad's button of the standard layout went down (1) or up (0): 1 when
// a key of the game became due.
extern "C" EMSCRIPTEN_KEEPALIVE int zarkovenPadButton(int index, int down) {
  using zarkoven::web::playing;
  return playing && playing->padButton(index, down != 0) ? 1 : 0;
}

// The left stick's vertical axis moved: 1 when a key of the game became due.
extern "C" EMSCRIPTEN_KEEPALIVE int zarkovenPadStick(double vertical) {
  using zarkoven::web::playing;
  return playing && playing->padStick(vertical) ? 1 : 0;
}

// The canvas was made anew (a new size, scale or density): all of it again.
extern "C" EMSCRIPTEN_KEEPALIVE void zarkovenRepaint() {
  if (zarkoven::web::playing) zarkoven::web::playing->repaint();
}

extern "C" EMSCRIPTEN_KEEPALIVE void zarkovenPadsGone() {
  if (zarkoven::web::playing) zarkoven::web::playing->padsGone();
}

// A file offered as the save, checked before it replaces anything: 0 when it
// is a save ABRIR loads, 1 when it is no save, 2 when it is another version's.
extern "C" EMSCRIPTEN_KEEPALIVE int zarkovenCheckUpload(const std::uint8_t* bytes, int size) {
  using zarkoven::web::playing;
  using zarkoven::web::Upload;
  if (!playing || !bytes || size < 0) return static_cast<int>(Upload::Invalid);
  return static_cast<int>(
      playing->checkUpload(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(size))));
}

// A line of the narration, as the game library would tell it: for trying the
// live region before the game tells anything (0 queues, 1 interrupts).
extern "C" EMSCRIPTEN_KEEPALIVE void zarkovenNarrate(const char* line, int interrupt) {
  using zarkoven::web::playing;
  if (!playing || !line) return;
  playing->narrate(
      std::string_view(line, strnlen(line, 4096)),
      interrupt ? zarkoven::Narrator::Urgency::Interrupt : zarkoven::Narrator::Urgency::Queue);
}
