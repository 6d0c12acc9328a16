// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "platform/platform.h"

namespace zarkoven {

// The game's random numbers: a Mersenne Twister, seeded from the clock at
// start-up unless a fixed seed makes a session repeatable.
class SystemRandom : public RandomSource {
 public:
  explicit SystemRandom(std::optional<std::uint32_t> fixedSeed);

  // With a fixed seed the clock value is ignored, so a seeded session plays the
  // same however late it was started.
  void seed(float clockValue) override;
  float next() override;

  // The top 24 bits of a draw as a float in [0, 1). Every such value is exact
  // in single precision, so the result can never round up to 1.0.
  static float toUnit(std::uint32_t bits) { return static_cast<float>(bits >> 8) * 0x1p-24f; }

 private:
  std::optional<std::uint32_t> fixedSeed_;
  std::mt19937 engine_;
};

// The value of ZARKOVEN_SEED: a whole decimal number that fits 32 bits and
// nothing else; nullopt for anything else, also for nullptr (unset).
std::optional<std::uint32_t> parseSeed(const char* text);

// One line for standard error when ZARKOVEN_SEED is set to something that is
// no seed, naming it as shownText() shows a value; empty when it is a seed,
// unset or empty.
std::string seedProblem(const char* text);

}  // namespace zarkoven
