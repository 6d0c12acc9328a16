// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A gamepad as the game's keyboard, the same in every front end that reads
// one: what each button means, and a held direction repeating as a held key
// does. A front end only tells which buttons went down and up, and when.

#include <optional>
#include <string>
#include <vector>

namespace zarkoven {

// The buttons the game gives a meaning to, named as the standard layout of
// SDL's game controllers and of the browsers' Gamepad API names them; the
// left stick pushed far enough counts as the D-pad.
enum class PadButton { Up, Down, Left, Right, A, B, Start, Back };

// The game key of a button: the D-pad's (or the stick's) directions the
// arrows, A and Start Enter, B and Back Escape.
std::string keyOfPadButton(PadButton button);

// How far the stick must be pushed, as a share of its travel, to count as a
// direction held; a little less lets it go again, so that a stick resting
// near the line does not flicker.
inline constexpr double kStickPress = 0.5;
inline constexpr double kStickRelease = 0.4;

// One axis of the left stick as two opposite directions of the D-pad: pushed
// past kStickPress to one side, that side's direction goes down; back within
// kStickRelease of the middle, or across to the other side, it goes up.
class PadStick {
 public:
  struct Change {
    PadButton button;
    bool down;
    friend bool operator==(const Change&, const Change&) = default;
  };
  // `negative` is the direction of the axis's negative end (Up for a
  // vertical axis whose -1 is pushed up).
  PadStick(PadButton negative, PadButton positive) : negative_(negative), positive_(positive) {}
  // What the axis's new place (-1 to 1) presses and lets go, in that order.
  std::vector<Change> move(double value);
  // The stick let go of, without a change (the pad gone).
  void reset() { held_.reset(); }

 private:
  PadButton negative_;
  PadButton positive_;
  std::optional<PadButton> held_;
};

// A held direction repeats as a PC's held key does: first after this long,
// then at this rate.
inline constexpr double kPadRepeatDelay = 0.5;
inline constexpr double kPadRepeatInterval = 0.1;

// The keys of one pad over time, on the clock the front end waits on.
class PadKeys {
 public:
  // A button went down at `now`: its key is due at once. Only directions
  // repeat, and only the one held last.
  void press(PadButton button, double now);
  void release(PadButton button);
  // A button went down or up, as a pad reports it.
  void set(PadButton button, bool down, double now);
  // What the stick's axis moved to `value` presses and lets go.
  void follow(PadStick& stick, double value, double now);
  // Every button let go (the pad unplugged, the page hidden).
  void releaseAll();
  // The keys due by `now`, the press itself and its repeats, in order.
  std::vector<std::string> due(double now);
  // When the next repeat is due, for the front end's wait; none while no
  // direction is held.
  std::optional<double> nextDue() const;

 private:
  std::vector<std::string> pending_;
  std::optional<PadButton> held_;
  // The repeats counted from the press, so that their times do not drift.
  double pressedAt_ = 0;
  int repeats_ = 0;
  double nextRepeat() const { return pressedAt_ + kPadRepeatDelay + repeats_ * kPadRepeatInterval; }
};

}  // namespace zarkoven
