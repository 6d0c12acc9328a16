// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "support/rig.h"
#include "support/small_stack.h"

namespace zarkoven::testing {
namespace {

TEST(Flow, AHundredThousandMainMenuRoundTripsRunInConstantStack) {
  Rig rig;
  rig.newGame();
  // Each trip opens STATUS and closes it with a key.
  for (int i = 0; i < 100000; ++i) rig.keys.type({keys::enter, keys::space});
  rig.keys.type(keys::up);
  bool ended = true;
  // 64 KiB is far less than a flow that nests one call per screen would need.
  runOnSmallStack(64 * 1024, [&] { ended = rig.runFrom(Step::MainMenu); });
  EXPECT_FALSE(ended);
  EXPECT_EQ(rig.keys.remaining(), 0u);
  EXPECT_EQ(rig.game.session.menuCursor, 7);
}

}  // namespace
}  // namespace zarkoven::testing
