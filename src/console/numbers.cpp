// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/numbers.h"

#include "platform/bits.h"

namespace zarkoven {

std::string numberText(float x) {
  const float whole = roundHalfEven(x);
  if (std::isnan(whole)) return std::signbit(whole) ? "-nan" : "nan";
  if (std::isinf(whole)) return whole < 0 ? "-inf" : "inf";
  // A whole float is zero or its 24-bit significand times a power of two,
  // read from its bits: doubling the significand's digits that many times
  // prints every digit of a large value exactly, with no rounding of its own
  // and no locale.
  const auto bits = bitCast<std::uint32_t>(whole);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t significand = biased == 0 ? 0 : (bits & 0x7FFFFF) | 0x800000;
  int exponent = biased - 150;
  if (exponent < 0) {
    significand = exponent > -32 ? significand >> -exponent : 0;
    exponent = 0;
  }
  std::string digits = std::to_string(significand);
  for (; exponent > 0; --exponent) {
    int carry = 0;
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
      const int twice = (*digit - '0') * 2 + carry;
      *digit = static_cast<char>('0' + twice % 10);
      carry = twice / 10;
    }
    if (carry != 0) digits.insert(digits.begin(), '1');
  }
  // -0 prints as "0".
  return whole < 0 ? "-" + digits : digits;
}

std::string numberField(float value, int width) {
  std::string digits = numberText(value);
  if (static_cast<int>(digits.size()) > width) return "%" + digits;
  return std::string(width - digits.size(), ' ') + digits;
}

}  // namespace zarkoven
