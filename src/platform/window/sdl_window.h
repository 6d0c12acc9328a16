// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/front_end.h"
#include "platform/raster/banner_console.h"
#include "platform/raster/font.h"
#include "platform/raster/picture.h"
#include "platform/timeline.h"
#include "platform/window/display_probe.h"
#include "platform/window/window_watcher.h"

union SDL_Event;

namespace zarkoven::window {

class WindowPads;

// The game in a window of its own: the banner and then the game's grid drawn
// with the console font in the VGA palette, scaled by whole multiples (or, as
// ZARKOVEN_SCALE=fill asks, on to fill the screen at 4:3), and the keyboard
// read from the window's events. SDL's video is opened at run time
// and only its video part is closed again, so the sound may go on using SDL.
class Window : public FrontEnd {
 public:
  // True when the game was started without a terminal (from a desktop
  // launcher) on a machine with a display: the window is then the front end.
  static bool wantedWithoutAsking();
  // The window's font: the file ZARKOVEN_FONT names when set, else the
  // console font the build was configured with, looked for also where other
  // distributions keep their console fonts.
  static std::optional<raster::Font> loadFont(std::string& error);

  // Opens the window; nullptr and `error` set when SDL or a display is missing.
  static std::unique_ptr<Window> open(const raster::Font& font, MonotonicTime& time,
                                      std::string& error);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void printLine(std::string_view utf8) override;
  void present(const TextScreen& screen) override;

  std::string readKey() override;
  bool waitForKey(double seconds) override;
  void flush() override;

  // Keeps the window answering while the game waits on the clock.
  void waitUntil(double deadline) override;
  // The window's picture says nothing to a screen reader; speech (-speech)
  // tells the lines instead.
  void narrate(std::string_view, Urgency) override {}

  // What closing the window does (its close button, Alt+F4, the window
  // manager's request, Ctrl-C); it is expected not to return. While finish()
  // waits, a close only ends that wait.
  void setCloseHandler(std::function<void()> onClose) { onClose_ = std::move(onClose); }

  // Ends the program's use of the window, as the terminal ends its own: when
  // the game has started and `last` holds text (the closing line after the
  // hidden boss), it stays shown until a key or the window's close. Then the
  // window closes: the signal watcher stops first, then the window goes, then
  // SDL's video. The object itself stays, closed, so that a handler running
  // inside it may call this; later calls do nothing.
  void finish(const TextScreen& last);

  // The colours of the drawable as it now stands, 0xRRGGBB, row by row: what
  // the window has drawn, not what it is yet to draw.
  std::vector<std::uint32_t> readPixels(int& width, int& height);

  struct Sdl;

 private:
  Window(const raster::Font& font, MonotonicTime& time);
  // Opening, step by step: which of SDL's drivers reach a display (none
  // when the player named one), SDL's video started on them, the window.
  static std::optional<DisplayProbe> probeDisplay(std::string& error);
  bool startVideo(const DisplayProbe& probe, std::string& error);
  bool makeWindow(std::string& error);
  // What the first picture need not wait for, done at the first wait after
  // it: the icon, the smallest size, looking for pads (which costs a scan of
  // the devices once SDL's pads are started).
  void afterFirstPicture();
  // Waits up to `seconds` for events (forever when negative), handles every
  // event that has arrived, and redraws when the picture needs it.
  void pump(double seconds);
  // Every event that has come, the pads' keys that are due, the signals.
  void takeEvents();
  void handle(const SDL_Event& event);
  void requestClose();
  void close();
  // Draws what changed since the last picture (everything after
  // repaintAll()) and shows it.
  void redraw();
  void repaintAll();
  // Puts back a window made smaller than the picture (without a window
  // manager nothing else holds the minimum size).
  void keepMinimumSize(int width, int height);

  const raster::Font& font_;
  MonotonicTime& time_;
  std::unique_ptr<Sdl> sdl_;
  std::function<void()> onClose_;
  raster::BannerConsole banner_;
  bool gameStarted_ = false;
  TextScreen shown_;
  raster::Picture picture_;
  bool needsRedraw_ = true;
  // The window's whole surface is to be drawn and shown: the first picture,
  // an expose, a new size, full screen or a new scale.
  bool repaintAll_ = true;
  bool fullScreen_ = false;
  raster::Scaling scaling_ = raster::Scaling::WholeMultiples;
  bool finishing_ = false;
  bool closeAsked_ = false;
  std::deque<std::string> queue_;
  std::unique_ptr<WindowPads> pads_;
  bool firstPictureShown_ = false;
  double padsSettleUntil_ = 0;
  Watcher watcher_;
};

}  // namespace zarkoven::window
