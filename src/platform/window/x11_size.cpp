// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/x11_size.h"

#include <SDL_syswm.h>

namespace zarkoven::window {

// Follows an X11 window's size through the events SDL passes on: watchConfigure turns them on and
// returns the window id that configuredSize compares with each event's, 0 matching none.
unsigned long watchConfigure(const sdl::Functions& f, SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version inside SDL_GetWindowWMInfo, so it must be set first.
  SDL_VERSION(&info.version);
  if (!f.SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  f.SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return info.info.x11.window;
}

std::optional<WindowSize> configuredSize(const SDL_Event& event, unsigned long xWindow) {
  if (event.type != SDL_SYSWMEVENT || xWindow == 0 || !event.syswm.msg ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != ConfigureNotify || x.xconfigure.window != xWindow) return std::nullopt;
  return WindowSize{x.xconfigure.width, x.xconfigure.height};
}

}  // namespace zarkoven::window
