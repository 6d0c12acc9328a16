// SPDX-License-Identifier: GPL-2.0-or-later
// Battle after battle through the real flow on the doubles and the virtual
// clock: the main menu, LUTAR, ATAQUE until the battle ends, the victory
// messages, and after a defeat the new game. The figures are the wall time and
// whether memory stays flat as the battles add up.

#include <chrono>
#include <cstdint>

#include "app/flow.h"
#include "bench.h"
#include "support/rig.h"

namespace zarkoven::bench {
namespace {

constexpr int kFirstCheckpoint = 1000;
constexpr int kBattles = 10000;
constexpr std::size_t kRandomAhead = 256;

// xorshift32: a fixed, evenly spread sequence, the same on every run.
class Xorshift {
 public:
  explicit Xorshift(std::uint32_t seed) : state_(seed) {}
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits are exact in single precision, so 1.0 cannot come out.
    return static_cast<float>(state_ >> 8) * 0x1p-24f;
  }

 private:
  std::uint32_t state_;
};

struct Checkpoint {
  double wallSeconds = 0;
  long hwmKb = 0;
  int victories = 0;
  int defeats = 0;
  double virtualHours = 0;
};

std::vector<Figure> runBattles() {
  testing::Rig rig;
  Game& game = rig.game;
  game.options.noIntro = true;

  Xorshift generator(20240601);
  long long scripted = 0;
  // Between two key reads the game draws a handful of values at most, so a
  // few hundred queued at each read never run out.
  rig.keys.onRead = [&](int) {
    while (scripted - rig.random.draws < static_cast<long long>(kRandomAhead)) {
      std::vector<float> batch(kRandomAhead);
      for (float& v : batch) v = generator.next();
      rig.random.script(batch);
      scripted += static_cast<long long>(kRandomAhead);
    }
    // The main menu shows with inBattle cleared: walk to LUTAR and choose it.
    // Everything else in a battle (ATAQUE, the messages) takes Enter.
    const bool atMainMenu = !game.session.inBattle;
    rig.keys.type(atMainMenu && game.session.menuCursor != 2 ? keys::down : keys::enter);
  };

  // The peak so far belongs to the other measurements; from here on it is the
  // battles'.
  const bool reset = resetPeakMemory();
  const long hwmBefore = statusKb(0, "VmHWM:");
  const auto began = std::chrono::steady_clock::now();
  Checkpoint first, last;
  int battles = 0, victories = 0, defeats = 0;
  Step step = Step::NewGame;
  while (battles < kBattles) {
    const bool battle = step == Step::Battle;
    step = runStep(game, step);
    if (battle) {
      ++battles;
      // A battle ends in a new game only by a defeat; the hidden boss's
      // ending ends the program, and the run goes on with a new game.
      if (step == Step::NewGame) {
        ++defeats;
      } else {
        ++victories;
      }
    }
    if (step == Step::Quit) step = Step::NewGame;
    if (!battle) continue;
    // The doubles keep what they were given: what the game holds itself is
    // what the figure is to show.
    rig.speaker.sounds.clear();
    rig.narrator.lines.clear();
    if (battles == kFirstCheckpoint || battles == kBattles) {
      Checkpoint& c = battles == kFirstCheckpoint ? first : last;
      c.wallSeconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      c.hwmKb = statusKb(0, "VmHWM:");
      c.victories = victories;
      c.defeats = defeats;
      c.virtualHours = rig.clock.elapsed() / 3600;
    }
  }
  rig.keys.onRead = nullptr;

  return {
      {"Headless battles: wall time",
       printed("1,000: %.3f s; 10,000: %.3f s (%.0f us each; %d won, %d lost; %.0f h of play "
               "on the virtual clock)",
               first.wallSeconds, last.wallSeconds, 1e6 * last.wallSeconds / kBattles,
               last.victories, last.defeats, last.virtualHours),
       "",
       "A Rig with sound on (the recorded sounds and narration dropped after each battle), keys "
       "chosen as the "
       "game waits: Down to LUTAR at the main menu, Enter for ATAQUE and every message; a new "
       "game after each defeat; random values from a fixed xorshift sequence."},
      {"Headless battles: peak memory (VmHWM)",
       printed("before %.1f MB; after 1,000 %.1f MB; after 10,000 %.1f MB%s", hwmBefore / 1024.0,
               first.hwmKb / 1024.0, last.hwmKb / 1024.0,
               reset ? "" : " (peak of the whole bench: could not reset it)"),
       "flat", "VmHWM of the bench process, reset to its resident size just before the battles."},
  };
}

}  // namespace

std::vector<Figure> headlessFigures() {
  try {
    return runBattles();
  } catch (const std::exception& e) {
    return {failed("Headless battles", e)};
  }
}

}  // namespace zarkoven::bench
