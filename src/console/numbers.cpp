// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/numbers.h"

namespace zarkoven {

std::string numberText(float x) {
  const float whole = roundHalfEven(x);
  if (std::isnan(whole)) return std::signbit(whole) ? "-nan" : "nan";
  if (std::isinf(whole)) return whole < 0 ? "-inf" : "inf";
  // A whole float is a 24-bit integer times a power of two: doubling its digits
  // that many times prints every digit of a large value exactly, with no
  // rounding of its own and no locale.
  int exponent = 0;
  const float fraction = std::frexp(std::fabs(whole), &exponent);
  auto mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  exponent -= 24;
  if (exponent < 0) mantissa >>= -exponent;
  std::string digits = std::to_string(mantissa);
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
