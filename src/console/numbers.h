// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace zarkoven {

// Every game number is a single-precision value holding a whole number; these
// are the only two ways the game turns a computed value into one.

// Nearest whole number, halves to even (the default IEEE rounding mode).
inline float roundHalfEven(float x) { return std::nearbyint(x); }

inline float floorOf(float x) { return std::floor(x); }

// A whole-valued game number as an index or a screen position.
inline int toIndex(float x) { return static_cast<int>(roundHalfEven(x)); }

// Decimal digits of a whole-valued game number, with a minus sign when negative
// and no leading blank.
std::string numberText(float x);

// The number field: the value's text right-aligned in `width` columns, or "%"
// and every digit when it does not fit.
std::string numberField(float value, int width);

}  // namespace zarkoven
