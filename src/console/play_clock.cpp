// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/play_clock.h"

#include <cmath>

#include "console/numbers.h"

namespace zarkoven {
namespace {

std::string twoDigits(float part) {
  std::string text = numberText(part);
  return text.size() == 1 ? "0" + text : text;
}

}  // namespace

std::string formatPlayTime(float t) {
  // Only a save file edited outside the game can hold such a time; counting it
  // as no play at all keeps every part a plain number.
  if (!(t >= 0) || std::isinf(t)) t = 0;
  std::string hours = "00";
  std::string minutes = "00";
  float secondsPart;
  if (t >= 3600) {
    const float h = floorOf(t / 3600);
    const float m = floorOf((t - 3600 * h) / 60);
    hours = twoDigits(h);
    minutes = twoDigits(m);
    secondsPart = floorOf(t - 3600 * h - 60 * m);
  } else if (t >= 60) {
    const float m = floorOf(t / 60);
    minutes = twoDigits(m);
    secondsPart = floorOf(t - 60 * m);
  } else {
    secondsPart = floorOf(t);
  }
  return hours + ":" + minutes + ":" + twoDigits(secondsPart);
}

}  // namespace zarkoven
