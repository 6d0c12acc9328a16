// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "console/play_clock.h"

namespace zarkoven::testing {
namespace {

TEST(PlayTime, FormatsHoursMinutesAndWholeSeconds) {
  struct Case {
    float seconds;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},
      {0.5f, "00:00:00"},
      {9.99f, "00:00:09"},
      {10, "00:00:10"},
      {59.9f, "00:00:59"},
      {60, "00:01:00"},
      {61, "00:01:01"},
      {90.5f, "00:01:30"},
      {599, "00:09:59"},
      {600, "00:10:00"},
      {3600 - 0.5f, "00:59:59"},
      {3600, "01:00:00"},
      {3600 + 61, "01:01:01"},
      {36000, "10:00:00"},
      {86400 - 0.5f, "23:59:59"},
      {86400, "24:00:00"},
      {100 * 3600 - 1, "99:59:59"},
      {100 * 3600, "100:00:00"},
      {1000 * 3600 + 59, "1000:00:59"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatPlayTime(c.seconds), c.text) << c.seconds;
}

TEST(PlayTime, TimesThatCannotComeFromPlayShowNoTime) {
  for (float t : {-0.5f, -1.0f, -59.0f, -3600.0f, -1e9f, std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity(), std::nanf("")}) {
    EXPECT_EQ(formatPlayTime(t), "00:00:00") << t;
  }
}

// Every whole second up to 100 hours and the float just below it: the parts
// add up to the whole seconds of the time and minutes and seconds stay below
// 60, so no division rounds up across a boundary.
TEST(PlayTime, PartsAddUpToTheWholeSecondsAtEveryBoundary) {
  for (int s = 1; s <= 100 * 3600; ++s) {
    for (float t : {static_cast<float>(s), std::nextafter(static_cast<float>(s), 0.0f)}) {
      int h = -1, m = -1, sec = -1;
      const std::string text = formatPlayTime(t);
      ASSERT_EQ(std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &sec), 3) << text;
      ASSERT_LT(m, 60) << t;
      ASSERT_LT(sec, 60) << t;
      ASSERT_EQ(h * 3600 + m * 60 + sec, static_cast<long>(std::floor(static_cast<double>(t))))
          << t << " " << text;
    }
  }
}

}  // namespace
}  // namespace zarkoven::testing
