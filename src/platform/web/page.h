// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/front_end.h"
#include "platform/raster/banner_console.h"
#include "platform/raster/font.h"
#include "platform/raster/picture.h"
#include "platform/timeline.h"

namespace zarkoven::web {

// The game in its web page: the banner, then the game's grid, drawn by the
// shared picture code into the page's canvas and kept as text in its
// #screen element; the keys from the page's key events and touch buttons;
// the clock's waits as sleeps that give the browser its turn (Asyncify). A
// wait for a key sleeps until the page's next input, with no timer: an idle
// page costs nothing.
class Page : public FrontEnd {
 public:
  Page(const raster::Font& font, MonotonicTime& time);
  ~Page() override;
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  // A key pressed in the page, by its KeyboardEvent.key and modifiers: 1
  // when it is a key of the game (queued for the game's next read), 2 when
  // it switches full screen, 0 when the browser is to have it.
  int keyPressed(std::string_view key, unsigned modifiers);

  void printLine(std::string_view utf8) override;
  void present(const TextScreen& screen) override;

  std::string readKey() override;
  bool waitForKey(double seconds) override;
  void flush() override;

  void waitUntil(double deadline) override;
  void narrate(std::string_view, Urgency) override {}

  // Whether the player's first key or touch is to start the page's sound
  // (browsers allow sound only after one).
  void wantSound(bool wanted);
  // The game has ended: its last screen stays (the banner when the game
  // never started), and this returns when the player asks for a new game.
  void waitForNewGame(const TextScreen& last);

 private:
  void show(const TextScreen& screen);

  MonotonicTime& time_;
  raster::BannerConsole banner_;
  bool gameStarted_ = false;
  TextScreen shown_;
  raster::Picture picture_;
  // The keys pressed and not yet read, in their order: the page's key
  // handler puts them here while the game sleeps in one of its waits.
  std::deque<std::string> pressed_;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace zarkoven::web
