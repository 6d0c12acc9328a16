// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/front_end.h"
#include "platform/gamepad.h"
#include "platform/raster/banner_console.h"
#include "platform/raster/font.h"
#include "platform/raster/picture.h"
#include "platform/timeline.h"
#include "platform/web/keys.h"

namespace zarkoven::web {

// What the page makes of a file the player offers as the save (dropped on
// the page or picked with its button), as ABRIR would read it.
enum class Upload {
  // A save ABRIR loads: it becomes the browser's save.
  Taken = 0,
  // Of the wrong length, or with numbers no game could have reached.
  Invalid = 1,
  // A save of another version of the game.
  OtherVersion = 2,
};

// The game in its web page: the banner, then the game's grid, drawn by the
// shared picture code into the page's canvas, only the cells that changed,
// and kept as text in its #screen element; the keys from the page's key
// events, touch buttons and gamepads; the narration in its live region; the
// clock's waits as sleeps that give the browser its turn (Asyncify). A wait
// after a new picture lets the browser paint it first, when its next frame
// comes before the wait's end. A wait for a key sleeps until the page's next
// input, with no timer: an idle page costs nothing.
class Page : public FrontEnd {
 public:
  using UploadCheck = std::function<Upload(std::span<const std::uint8_t>)>;

  Page(const raster::Font& font, MonotonicTime& time);
  ~Page() override;
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  // A key pressed in the page, by its KeyboardEvent.key and modifiers: 1
  // when it is a key of the game (queued for the game's next read), 2 when
  // it switches full screen, 0 when the browser is to have it.
  int keyPressed(std::string_view key, unsigned modifiers);
  // A button of a gamepad's standard layout went down or up, or the left
  // stick's vertical axis moved: true when that made a key due.
  bool padButton(int index, bool down);
  bool padStick(double vertical);
  // No pad is read any more (the last one unplugged, the page hidden).
  void padsGone();

  // The canvas was made anew: the next frame shows all of the picture.
  void repaint();

  // How a file offered as the save is checked: the game's own rule.
  void checkUploadsWith(UploadCheck check) { uploadCheck_ = std::move(check); }
  Upload checkUpload(std::span<const std::uint8_t> bytes) const;

  void printLine(std::string_view utf8) override;
  void present(const TextScreen& screen) override;

  std::string readKey() override;
  bool waitForKey(double seconds) override;
  void flush() override;

  void waitUntil(double deadline) override;
  void narrate(std::string_view line, Urgency urgency) override;

  // Whether the player's first key or touch is to start the page's sound
  // (browsers allow sound only after one).
  void wantSound(bool wanted);
  // The game has ended: its last screen stays (the banner when the game
  // never started), and this returns when the player asks for a new game.
  void waitForNewGame(const TextScreen& last);

 private:
  // The banner lines printed since the last wait, as one picture.
  void showBanner();
  void show(const TextScreen& screen);
  // The pad's keys that are due by now, into the queue; true when any came.
  bool takePadKeys();
  // Waits for the page's next input, at most until the deadline or the
  // pad's next repeat.
  void waitForInput(std::optional<double> deadline);

  MonotonicTime& time_;
  raster::BannerConsole banner_;
  bool bannerPending_ = true;
  bool gameStarted_ = false;
  raster::Picture picture_;
  TextScreen shown_;
  // One changed rectangle in the canvas's byte order (a row of cells at most).
  std::vector<std::uint8_t> rgba_;
  // The keys pressed and not yet read, in their order: the page's key
  // handler puts them here while the game sleeps in one of its waits.
  std::deque<std::string> pressed_;
  PadKeys pad_;
  // The left stick's vertical axis (the Gamepad API's axes[1], -1 pushed up).
  PadStick stick_{PadButton::Up, PadButton::Down};
  UploadCheck uploadCheck_;
};

}  // namespace zarkoven::web
