// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/numbers.h"

#include <cstdio>

namespace zarkoven {

std::string numberText(float x) {
  // %.0f prints every digit of large values exactly; -0 would print as "-0".
  const double whole = static_cast<double>(roundHalfEven(x)) + 0.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", whole == 0 ? 0.0 : whole);
  return buffer;
}

std::string numberField(float value, int width) {
  std::string digits = numberText(value);
  if (static_cast<int>(digits.size()) > width) return "%" + digits;
  return std::string(width - digits.size(), ' ') + digits;
}

}  // namespace zarkoven
