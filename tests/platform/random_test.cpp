// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/system/system_random.h"

namespace zarkoven {
namespace {

// Advances the generator it is given, so a second call continues the sequence and does not repeat
// it.
std::vector<float> draws(SystemRandom& random, int count) {
  std::vector<float> values;
  for (int i = 0; i < count; ++i) values.push_back(random.next());
  return values;
}

TEST(SystemRandom, ToUnitKeepsTheTop24BitsBelowOne) {
  struct Case {
    std::uint32_t bits;
    float expected;
  };
  // The low 8 bits are dropped, so 0xFF gives 0 and 0x100 gives 1/2^24. The largest result is
  // 0xFFFFFF/2^24, just below 1; converting all 32 bits to float first would round 0xFFFFFFFF up
  // to 2^32 and give 1.
  for (const Case& c :
       {Case{0, 0.0f}, Case{0xFF, 0.0f}, Case{0x100, 0x1p-24f}, Case{0x80000000u, 0.5f},
        Case{0xFFFFFF00u, 1.0f - 0x1p-24f}, Case{0xFFFFFFFFu, 1.0f - 0x1p-24f}}) {
    EXPECT_EQ(SystemRandom::toUnit(c.bits), c.expected) << std::hex << c.bits;
  }
}

TEST(SystemRandom, DrawsLieInTheUnitIntervalAndSpreadOverIt) {
  SystemRandom random(std::nullopt);
  random.seed(43210.5f);
  int low = 0;
  for (float value : draws(random, 100000)) {
    ASSERT_GE(value, 0.0f);
    ASSERT_LT(value, 1.0f);
    if (value < 0.5f) ++low;
  }
  // About 50000 of 100000 even draws fall below one half, with a standard deviation near 158, so a
  // margin of 1000 is over six deviations. The constant clock value makes each run repeat the same
  // draws.
  EXPECT_GT(low, 49000);
  EXPECT_LT(low, 51000);
}

TEST(SystemRandom, AFixedSeedIgnoresTheClock) {
  SystemRandom first(12345u);
  SystemRandom second(12345u);
  first.seed(100.0f);
  second.seed(80000.25f);
  const std::vector<float> expected = draws(first, 50);
  EXPECT_EQ(draws(second, 50), expected);
  // Never calls seed(), so the constructor alone must set up the fixed sequence.
  SystemRandom unseeded(12345u);
  EXPECT_EQ(draws(unseeded, 50), expected);
  SystemRandom other(12346u);
  other.seed(100.0f);
  EXPECT_NE(draws(other, 50), expected);
}

TEST(SystemRandom, TheClockSeedsWithoutAFixedSeed) {
  SystemRandom first(std::nullopt);
  SystemRandom again(std::nullopt);
  SystemRandom aTickLater(std::nullopt);
  first.seed(36000.0f);
  again.seed(36000.0f);
  // One tick is about 0.055 seconds. Floats near 36000 are 1/256 apart, so the sum still differs
  // from 36000.
  aTickLater.seed(36000.0f + 1 / 18.2f);
  const std::vector<float> expected = draws(first, 20);
  EXPECT_EQ(draws(again, 20), expected);
  EXPECT_NE(draws(aTickLater, 20), expected);
}

TEST(ParseSeed, AcceptsOnlyAWholeDecimalNumberOf32Bits) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> expected;
  };
  // 4294967295 is 2^32 - 1, the largest value accepted. One more must be refused, not wrapped to
  // 0, and the twenty nines exceed even 64 bits.
  const Case cases[] = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"0", 0u},
      {"42", 42u},
      {"007", 7u},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"12a", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseSeed(c.text), c.expected) << (c.text ? c.text : "(unset)");
  }
}

}  // namespace
}  // namespace zarkoven
