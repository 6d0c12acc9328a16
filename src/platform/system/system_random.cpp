// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/system/system_random.h"

#include <charconv>
#include <cstring>

#include "platform/bits.h"
#include "platform/shown_text.h"

namespace zarkoven {

// Draws the game's random numbers from one engine and reads the seed that can fix them. A fixed
// seed is applied on construction and again at each seed() call, which restarts the same sequence.
// parseSeed() decides what counts as a seed, and seedProblem() words the complaint about text it
// rejects.
SystemRandom::SystemRandom(std::optional<std::uint32_t> fixedSeed) : fixedSeed_(fixedSeed) {
  if (fixedSeed_) engine_.seed(*fixedSeed_);
}

void SystemRandom::seed(float clockValue) {
  // The clock value's bits: two start times a tick apart give different seeds.
  engine_.seed(fixedSeed_ ? *fixedSeed_ : bitCast<std::uint32_t>(clockValue));
}

float SystemRandom::next() { return toUnit(static_cast<std::uint32_t>(engine_())); }

std::optional<std::uint32_t> parseSeed(const char* text) {
  // The null test comes first because the others read the text; an empty text fails on its
  // terminator, which is below '0'.
  if (text == nullptr || *text < '0' || *text > '9') return std::nullopt;
  const char* end = text + std::strlen(text);
  std::uint32_t value = 0;
  const auto [stop, error] = std::from_chars(text, end, value, 10);
  // Both tests are needed: "4294967296" gives a range error, while "12x" parses as 12 but stops
  // before the end.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::string seedProblem(const char* text) {
  if (text == nullptr || *text == '\0' || parseSeed(text)) return {};
  // Enough to recognise the value; a line of a screen at most.
  constexpr std::size_t kShownBytes = 40;
  return "ZARKOVEN_SEED=" + shownText(text, kShownBytes) +
         " ignorado: a semente é um número inteiro de 0 a 4294967295; o jogo segue com uma "
         "semente do relógio.";
}

}  // namespace zarkoven
