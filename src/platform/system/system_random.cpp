#include "platform/system/system_random.h"

#include <charconv>
#include <cstring>

#include "platform/bits.h"

namespace zarkoven {

SystemRandom::SystemRandom(std::optional<std::uint32_t> fixedSeed) : fixedSeed_(fixedSeed) {
  if (fixedSeed_) engine_.seed(*fixedSeed_);
}

void SystemRandom::seed(float clockValue) {
  // The clock value's bits: two start times a tick apart give different seeds.
  engine_.seed(fixedSeed_ ? *fixedSeed_ : bitCast<std::uint32_t>(clockValue));
}

float SystemRandom::next() { return toUnit(static_cast<std::uint32_t>(engine_())); }

std::optional<std::uint32_t> parseSeed(const char* text) {
  if (text == nullptr || *text < '0' || *text > '9') return std::nullopt;
  const char* end = text + std::strlen(text);
  std::uint32_t value = 0;
  const auto [stop, error] = std::from_chars(text, end, value, 10);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace zarkoven
