// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <functional>

namespace zarkoven::testing {

// Runs `body` on a thread whose stack is only `bytes` long, so that a flow
// which grows the stack with play overflows it and crashes the test. Any
// exception thrown by `body` is rethrown here.
void runOnSmallStack(std::size_t bytes, const std::function<void()>& body);

}  // namespace zarkoven::testing
