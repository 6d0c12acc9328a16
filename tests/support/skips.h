// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace zarkoven::testing {

// Skips the test, saying why, where the machine lacks what it needs (a tool,
// a driver, a locale). In CI (CI=true), which installs everything the tests
// need, that is a failure instead, as it is for the shell tests (needs.sh):
// a test skipped there would hide a fault. Ends the caller's checks either
// way: write `if (...) return skipOrFailInCi("...");`.
inline void skipOrFailInCi(const std::string& reason) {
  const char* ci = std::getenv("CI");
  if (ci != nullptr && std::string_view(ci) == "true") {
    FAIL() << reason
           << ", in CI, which installs what the tests need (scripts/install-deps test deb)";
  }
  GTEST_SKIP() << reason << " (scripts/install-deps test deb installs what the tests need)";
}

}  // namespace zarkoven::testing
