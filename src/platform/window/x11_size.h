// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/sdl/sdl_library.h"

namespace zarkoven::window {

// What SDL 2 does not always know of a window on X11: its size. Asked for
// full screen where no window manager answers (a kiosk, a bare X session),
// SDL takes the screen's size for the window's and keeps it after leaving
// full screen again, while the window keeps its own. The X server tells the
// window's real size in each ConfigureNotify, which SDL passes on among its
// window-manager events once asked to.
struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// Asks SDL for its window-manager events when the window is on X11, and
// returns its X window; 0 elsewhere, where SDL's size is the window's.
unsigned long watchConfigure(const sdl::Functions& f, SDL_Window* window);

// The window's size when `event` is a ConfigureNotify of the X window
// `xWindow`; nullopt for every other event.
std::optional<WindowSize> configuredSize(const SDL_Event& event, unsigned long xWindow);

}  // namespace zarkoven::window
