// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/gamepad.h"

#include "platform/platform.h"

namespace zarkoven {
namespace {

// Maps gamepad buttons to key strings and makes a held direction repeat by the clock. PadStick
// turns an axis value into direction changes, which PadKeys::follow feeds through set like button
// reports. Each press queues its key, and due hands over that queue followed by the repeats that
// have come round. At most one direction is held for repeating.
bool isDirection(PadButton button) {
  return button == PadButton::Up || button == PadButton::Down || button == PadButton::Left ||
         button == PadButton::Right;
}

}  // namespace

std::string keyOfPadButton(PadButton button) {
  switch (button) {
    case PadButton::Up:
      return keys::up;
    case PadButton::Down:
      return keys::down;
    case PadButton::Left:
      return keys::left;
    case PadButton::Right:
      return keys::right;
    case PadButton::A:
    case PadButton::Start:
      return keys::enter;
    case PadButton::B:
    case PadButton::Back:
      return keys::escape;
  }
  return keys::unknown;
}

std::vector<PadStick::Change> PadStick::move(double value) {
  std::vector<Change> changes;
  // Between the two thresholds the earlier state decides: at 0.45 a held positive direction stays
  // held, but an idle stick presses nothing.
  const bool stillHeld = (held_ == negative_ && value <= -kStickRelease) ||
                         (held_ == positive_ && value >= kStickRelease);
  if (held_ && !stillHeld) {
    changes.push_back({*held_, false});
    held_.reset();
  }
  // This runs after the release above, so a jump from 0.8 to -0.8 gives both changes in one call.
  if (!held_ && (value <= -kStickPress || value >= kStickPress)) {
    held_ = value < 0 ? negative_ : positive_;
    changes.push_back({*held_, true});
  }
  return changes;
}

void PadKeys::press(PadButton button, double now) {
  pending_.push_back(keyOfPadButton(button));
  if (!isDirection(button)) return;
  held_ = button;
  pressedAt_ = now;
  repeats_ = 0;
}

void PadKeys::release(PadButton button) {
  // Letting go of a direction that a later one has replaced must not stop the later one's repeat.
  if (held_ == button) held_.reset();
}

void PadKeys::set(PadButton button, bool down, double now) {
  if (down) {
    press(button, now);
  } else {
    release(button);
  }
}

void PadKeys::follow(PadStick& stick, double value, double now) {
  for (const PadStick::Change& change : stick.move(value)) set(change.button, change.down, now);
}

// Keys already queued stay and are still handed over by the next due.
void PadKeys::releaseAll() { held_.reset(); }

std::vector<std::string> PadKeys::due(double now) {
  std::vector<std::string> keys = std::move(pending_);
  // A moved-from vector has no promised content, so it is emptied explicitly.
  pending_.clear();
  // A wait that woke late gives the repeats it slept through, as a held key
  // typed ahead would.
  while (held_ && nextRepeat() <= now) {
    // A direction pressed at 10.0 and first asked for at 10.75 gives four keys: the press and the
    // repeats of 10.5, 10.6 and 10.7.
    keys.push_back(keyOfPadButton(*held_));
    ++repeats_;
  }
  return keys;
}

std::optional<double> PadKeys::nextDue() const {
  if (!pending_.empty()) return 0;
  if (!held_) return std::nullopt;
  return nextRepeat();
}

}  // namespace zarkoven
