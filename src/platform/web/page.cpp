// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/page.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string>

#include "platform/raster/picture.h"
#include "platform/web/keys.h"

// The page's script (page.html) holds the canvas, the key events, the buttons
// and the sound; these are the game's calls into it.
EM_JS(void, pageShow, (const std::uint8_t* rgba, int size, const char* text),
      { zarkovenPage.show(HEAPU8.subarray(rgba, rgba + size), UTF8ToString(text)); });
EM_ASYNC_JS(void, pageWaitForInput, (double seconds), { await zarkovenPage.nextInput(seconds); });
EM_JS(void, pageWantSound, (bool wanted), { zarkovenPage.wantSound(wanted); });
EM_ASYNC_JS(void, pageWaitForNewGame, (), { await zarkovenPage.newGameAsked(); });

namespace zarkoven::web {
namespace {

// Below this a timed wait is not slept: a browser's timers count whole
// milliseconds, and the timeline makes up the difference in the next wait.
constexpr double kShortestSleepSeconds = 0.001;

// The page whose game is playing: the page's key handler reaches it through
// the one call it makes into the game.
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
    : time_(time), picture_(font), rgba_(picture_.pixels().size() * 4) {
  playing = this;
  show(banner_.screen());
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

void Page::printLine(std::string_view utf8) {
  banner_.printLine(utf8);
  if (!gameStarted_) show(banner_.screen());
}

void Page::present(const TextScreen& screen) {
  gameStarted_ = true;
  if (screen != shown_) show(screen);
}

void Page::show(const TextScreen& screen) {
  shown_ = screen;
  picture_.draw(screen);
  const std::span<const std::uint32_t> pixels = picture_.pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t p = pixels[i];
    rgba_[4 * i] = static_cast<std::uint8_t>(p >> 16);
    rgba_[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
    rgba_[4 * i + 2] = static_cast<std::uint8_t>(p);
    rgba_[4 * i + 3] = 0xFF;
  }
  pageShow(rgba_.data(), static_cast<int>(rgba_.size()), screenText(screen).c_str());
}

std::string Page::readKey() {
  while (pressed_.empty()) pageWaitForInput(-1);
  std::string key = std::move(pressed_.front());
  pressed_.pop_front();
  return key;
}

bool Page::waitForKey(double seconds) {
  const double deadline = time_.monotonicSeconds() + std::max(seconds, 0.0);
  while (pressed_.empty()) {
    const double remaining = deadline - time_.monotonicSeconds();
    if (remaining <= 0) break;
    pageWaitForInput(remaining);
  }
  return !pressed_.empty();
}

void Page::flush() { pressed_.clear(); }

void Page::waitUntil(double deadline) {
  for (;;) {
    const double remaining = deadline - time_.monotonicSeconds();
    if (remaining < kShortestSleepSeconds) return;
    emscripten_sleep(static_cast<unsigned>(remaining * 1000));
  }
}

void Page::wantSound(bool wanted) { pageWantSound(wanted); }

void Page::waitForNewGame(const TextScreen& last) {
  if (gameStarted_ && last != shown_) show(last);
  pageWaitForNewGame();
}

}  // namespace zarkoven::web

// A key press in the page, its KeyboardEvent.key as UTF-8: 1 when it is a
// key of the game (queued, and kept from the browser), 2 when it switches
// full screen, 0 when the browser is to have it.
extern "C" EMSCRIPTEN_KEEPALIVE int zarkovenKeyPressed(const char* key, unsigned modifiers) {
  using zarkoven::web::playing;
  if (!playing || !key) return 0;
  return playing->keyPressed(std::string_view(key, strnlen(key, 64)), modifiers);
}
