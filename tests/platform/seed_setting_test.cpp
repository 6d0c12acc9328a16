// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "platform/system/system_random.h"

namespace zarkoven {
namespace {

// A value that is no seed is told in one line that names it; the game then
// goes on with a seed from the clock, as without the setting.
TEST(SeedSetting, AValueThatIsNoSeedIsToldByName) {
  struct Case {
    const char* text;
    const char* shown;  // nullptr: nothing to tell
  };
  const Case cases[] = {
      {nullptr, nullptr},
      {"", nullptr},
      {"0", nullptr},
      {"4294967295", nullptr},
      {"abc", "abc"},
      {"-1", "-1"},
      {"4294967296", "4294967296"},
      {" 7", " 7"},
      {"7\x1b[2J", "7\\x1B[2J"},
      {"\xc3\xa9", "\\xC3\\xA9"},
      {"1234567890123456789012345678901234567890X", "1234567890123456789012345678901234567890..."},
  };
  for (const Case& c : cases) {
    const std::string problem = seedProblem(c.text);
    const std::string what = c.text ? c.text : "(unset)";
    EXPECT_EQ(problem.empty(), c.shown == nullptr) << what;
    if (c.shown == nullptr) continue;
    EXPECT_EQ(problem, "ZARKOVEN_SEED=" + std::string(c.shown) +
                           " ignorado: a semente é um número inteiro de 0 a 4294967295; o jogo "
                           "segue com uma semente do relógio.")
        << what;
    EXPECT_FALSE(parseSeed(c.text)) << what;
  }
}

}  // namespace
}  // namespace zarkoven
