// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frame/startup.h"
#include "platform/front_end.h"
#include "platform/raster/font.h"
#include "platform/system/system_clock.h"
#include "platform/terminal/terminal.h"
#include "platform/window/sdl_window.h"

namespace zarkoven {

// The front end a game started from a shell or a desktop runs in: the window
// when it was asked for (or the game has no terminal but a display), else the
// terminal.
class NativeFrontEnd {
 public:
  // None, with the lines for standard error in `problems`, when neither can
  // serve: no font or no display for a window that was asked for, no usable
  // terminal for the rest.
  static std::unique_ptr<NativeFrontEnd> open(const CommandLine& commandLine, SystemClock& clock,
                                              std::string& problems);

  FrontEnd& frontEnd();
  // Ends the program's use of the front end, leaving `last` readable; later
  // calls do nothing.
  void finish(const TextScreen& last);
  // What closing the window does; the terminal has no close of its own.
  void setCloseHandler(std::function<void()> onClose);
  // Empty, or one line for standard error: the lines printed were lost.
  std::string outputProblem() const;

 private:
  std::optional<raster::Font> font_;
  std::unique_ptr<window::Window> window_;
  std::unique_ptr<Terminal> terminal_;
};

}  // namespace zarkoven
