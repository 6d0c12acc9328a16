// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What every front end (the terminal, the window, the page, and whatever
// comes after them) is to the game: where the screen is shown, where the keys
// come from, where the narration goes (a page's live region; nowhere where
// a screen reader reads the screen itself) and what the front end does
// meanwhile when the game waits on the clock. A
// front end implements this one contract; assemblePlatform() makes the game's
// Platform of it, so that both mains, the trace and the tests put the game
// together the same way.

#include "platform/platform.h"

namespace zarkoven {

class FrontEnd : public Display, public Keyboard, public Narrator {
 public:
  // Called for every wait the game makes on the clock (a tune, a pause, the
  // short waits of an animation), with its deadline on the clock's steady
  // time, also when that deadline has already passed: the front end keeps
  // answering meanwhile (a resized terminal, an exposed window, a browser
  // that paints the frame) and returns at the deadline. Keys that arrive
  // stay for the keyboard.
  virtual void waitUntil(double deadline) = 0;
};

// A clock whose waits are spent in the front end attached to it.
class FrontEndClock : public Clock {
 public:
  // nullptr: the clock sleeps by itself, as once the front end has gone.
  virtual void attach(FrontEnd* frontEnd) = 0;
};

// The game's platform over one front end, its waits the front end's from now
// on; the front end stays attached to the clock until the clock is told
// otherwise (attach(nullptr)).
Platform assemblePlatform(FrontEnd& frontEnd, Speaker& speaker, FileAccess& files,
                          FrontEndClock& clock, RandomSource& random);

}  // namespace zarkoven
