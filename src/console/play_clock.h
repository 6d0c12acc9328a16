// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

namespace zarkoven {

// The play time as hours, minutes and seconds joined by ":", each at least two
// digits; the hours grow past two digits from 100 hours on. The fraction of a
// second is dropped. A time that cannot come from play (negative, or not a
// finite number) shows as 00:00:00.
std::string formatPlayTime(float seconds);

}  // namespace zarkoven
