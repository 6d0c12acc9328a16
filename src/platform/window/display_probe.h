// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <string>

namespace zarkoven::window {

// Which of SDL's video drivers can reach a display that the environment names
// (DISPLAY for X11, WAYLAND_DISPLAY for Wayland), found out without letting
// any library print to standard error: Xlib and libwayland print their
// complaints there (a refused authorisation, a missing runtime directory)
// before SDL even reports its failure.
struct DisplayProbe {
  // For SDL's video driver hint, in SDL's own order ("x11,wayland"); empty
  // when no display answered.
  std::string drivers;
  // Then why, naming each display tried, in a phrase for the player.
  std::string problem;
  // The displays tried, as the environment names them ("DISPLAY=:0").
  std::string displays;
};
// `meanwhile` runs while the X server answers, in this process: the probe's
// round trip then costs the start-up nothing.
DisplayProbe probeDisplays(const std::function<void()>& meanwhile = {});

}  // namespace zarkoven::window
