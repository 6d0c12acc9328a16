// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace zarkoven::window {

// SDL wakes its own wait for events by sending an event to the window through
// a second connection to the X server. One sent just before the window is
// destroyed can reach the server after the window is gone, and the BadWindow
// that comes back would end the program through Xlib's default handler, with
// status 1 and a report on stderr, long after the game ended properly. From
// the call on, that error is let pass; every other X error still goes to the
// handler there was before. To be called before SDL's video starts: SDL keeps
// the handler it finds and puts it back as its video ends, just before the
// connection on which that error comes back is closed. Loads Xlib, which SDL's
// X11 video loads anyway.
void letLateWakeUpsPass();

}  // namespace zarkoven::window
