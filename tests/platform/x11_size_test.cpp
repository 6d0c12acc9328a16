// SPDX-License-Identifier: GPL-2.0-or-later
// The window's real size on X11, from the X server's ConfigureNotify, which
// SDL passes on among its window-manager events: of the window's own X window
// only.

#include "platform/window/x11_size.h"

#include <SDL_syswm.h>
// Xlib's None and Bool, which name a type and a function of GoogleTest's.
#undef None
#undef Bool

#include <gtest/gtest.h>

#include <optional>

namespace zarkoven::window {
namespace {

TEST(X11Size, OnlyTheWindowsOwnConfigureTellsItsSize) {
  constexpr unsigned long kOurs = 0x4200007;
  SDL_SysWMmsg message{};
  message.subsystem = SDL_SYSWM_X11;
  XEvent& x = message.msg.x11.event;
  x.type = ConfigureNotify;
  x.xconfigure.window = kOurs;
  x.xconfigure.width = 1300;
  x.xconfigure.height = 820;
  SDL_Event event{};
  event.type = SDL_SYSWMEVENT;
  event.syswm.msg = &message;
  EXPECT_EQ(configuredSize(event, kOurs), (WindowSize{1300, 820}));
  // Another window's (a dialog's, the root's), another event, or no X window
  // to watch (not on X11): no size.
  x.xconfigure.window = kOurs + 1;
  EXPECT_EQ(configuredSize(event, kOurs), std::nullopt);
  x.xconfigure.window = kOurs;
  x.type = MapNotify;
  EXPECT_EQ(configuredSize(event, kOurs), std::nullopt);
  x.type = ConfigureNotify;
  EXPECT_EQ(configuredSize(event, 0), std::nullopt);
  event.type = SDL_WINDOWEVENT;
  EXPECT_EQ(configuredSize(event, kOurs), std::nullopt);
}

}  // namespace
}  // namespace zarkoven::window
