// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdio>
#include <cstdlib>

// A rule a fuzz target holds of every input: broken, it stops the run with its
// reason, and libFuzzer keeps the input that broke it. ZARKOVEN_FUZZ_LABEL
// ("key decoder") is the target's name, given by its build.
inline void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "%s fuzz: %s\n", ZARKOVEN_FUZZ_LABEL, what);
  std::abort();
}
