// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace zarkoven::window {
namespace {

// Lets a BadWindow error from an X_SendEvent request pass and hands every other X error to the
// handler kept here, if there was one.
XErrorHandler previousHandler = nullptr;

int onXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

void letLateWakeUpsPass() {
  // Runs once: a second setHandler call would return onXError itself as the previous handler, and
  // other errors would then recurse without end.
  static const bool installed = [] {
    // The same library SDL opens; the game never links it.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xlib) return false;
    auto* setHandler =
        reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
    if (!setHandler) return false;
    previousHandler = setHandler(onXError);
    return true;
  }();
  static_cast<void>(installed);
}

}  // namespace zarkoven::window
