// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <SDL.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gamepad.h"
#include "platform/sdl/sdl_library.h"

namespace zarkoven::window {

// The window's gamepads, through SDL's game controllers. SDL's part for them
// is started only once a pad may be there, since starting it costs the
// start-up a scan of the devices and the game some memory: when a device the
// player may read appears under /dev/input (a pad is one; keyboards and mice
// are not, for a player outside the input group), or when SDL tells of a
// joystick. SDL does not poll the pads by itself here (its wait would then
// wake a thousand times a second): the window reads them when it wakes, and
// it wakes for their device files.
class WindowPads {
 public:
  explicit WindowPads(const sdl::Functions& f) : f_(f) {}
  ~WindowPads();
  WindowPads(const WindowPads&) = delete;
  WindowPads& operator=(const WindowPads&) = delete;

  // Starts SDL's game controllers unless they are started: always when
  // `joystickSeen`, else when /dev/input holds a device this process may
  // read.
  void start(bool joystickSeen);
  bool started() const { return started_; }

  // Reads the pads, which turns what changed into SDL's events.
  void update();
  // Takes a pad's event (one plugged in, pulled out, a button, the stick) at
  // `now`; false for any other event.
  bool handle(const SDL_Event& event, double now);
  // The keys due by `now`, appended in order.
  void takeKeys(double now, std::deque<std::string>& keys);
  // When a held direction next repeats; none while none is held.
  std::optional<double> nextDue() const;

  // The device files of the open pads, for the wait to wake by; a pad with
  // none (a virtual one) is read at every short step instead.
  std::vector<std::string> deviceFiles() const;
  bool anyWithoutFile() const;
  bool any() const { return !pads_.empty(); }
  // Whether SDL's pads have been started, or a pad opened, since the last
  // call: SDL's word on the pads there, and what a pad holds, come with the
  // next update.
  bool takeOpened() { return std::exchange(opened_, false); }

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    PadKeys keys;
    std::string file;
    // The left stick, one axis at a time.
    PadStick stickX{PadButton::Left, PadButton::Right};
    PadStick stickY{PadButton::Up, PadButton::Down};
  };
  void open(int deviceIndex);

  const sdl::Functions& f_;
  bool started_ = false;
  bool opened_ = false;
  std::map<SDL_JoystickID, Pad> pads_;
};

// Whether a device under /dev/input may be read by this process.
bool readableInputDevice();

}  // namespace zarkoven::window
