// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as the save file, loaded through the real load command on the
// platform doubles: either the hero is one that play can reach, or a message
// said why nothing was loaded and nothing changed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bits.h"
#include "require.h"
#include "savegame/save_record.h"
#include "support/rig.h"

namespace zarkoven::testing {
namespace {

bool whole(float value, float low, float high) {
  return value == std::floor(value) && value >= low && value <= high;
}

bool reachableInPlay(const HeroState& hero, const GameTables& tables) {
  if (!whole(hero.level, 1, kTopLevel)) return false;
  const float maxHp = tables.levels[static_cast<int>(hero.level)].maxHp;
  return whole(hero.weaponId, 1, 12) && whole(hero.armorId, 13, 21) &&
         (hero.shieldId == 0 || whole(hero.shieldId, 22, 29)) && whole(hero.hp, 1, maxHp) &&
         whole(hero.kalvinarCount, 0, 999) && whole(hero.sorbelCount, 0, 999) &&
         whole(hero.glavineCount, 0, 999) && whole(hero.exp, 0, 2147483648.0f) &&
         whole(hero.money, 0, 2147483648.0f) && whole(hero.bossDefeated, 0, 1);
}

bool messageIs(const Rig& rig, const std::string& row21) { return rig.row(21).ends_with(row21); }

void loadOnce(const std::uint8_t* data, std::size_t size) {
  Rig rig;
  rig.newGame();
  rig.game.session.menuCursor = 6;
  const std::vector<std::uint8_t> content(data, data + size);
  rig.files.files["ZARKOVEN.SAV"] = content;
  const HeroState before = rig.game.hero;
  const float startTime = rig.game.sessionClock.startTime;

  // ABRIR, then SIM; the run stops where the load waits on its message.
  rig.keys.type({keys::enter, keys::enter});
  require(!rig.runFrom(Step::MainMenu), "the load ended the program");
  require(rig.files.files.size() == 1 && rig.files.files.at("ZARKOVEN.SAV") == content,
          "the load changed the file");
  require(rig.files.openHandles() == 0, "the load left the file open");

  if (messageIs(rig, "│ JOGO CARREGADO     │")) {
    require(size == 42 && std::equal(data, data + 12, "ZARKOVENV1.0"), "loaded a bad file");
    require(reachableInPlay(rig.game.hero, rig.game.tables), "loaded a hero play cannot reach");
    const float playTime = rig.game.playTime();
    require(std::isfinite(playTime) && playTime >= 0, "loaded a play time that cannot be");
    float stored;
    std::memcpy(&stored, data + 36, sizeof stored);
    require(stored < kPlayTimeLimit, "loaded a play time too large for its text");
  } else {
    require(messageIs(rig, "│ ARQUIVO INVALIDO   │") || messageIs(rig, "│ VERSAO ERRADA DO   │"),
            "no message told why nothing was loaded");
    require(rig.game.hero == before, "a refused load changed the hero");
    require(bitCast<std::uint32_t>(rig.game.sessionClock.startTime) ==
                bitCast<std::uint32_t>(startTime),
            "a refused load moved the play clock");
  }

  // The loaded hero on the screens that read the tables by its numbers: the
  // status screen, then the item menu.
  rig.keys.type({keys::up, keys::up, keys::up, keys::up, keys::up, keys::enter, keys::space});
  rig.keys.type({keys::down, keys::down, keys::down, keys::enter, keys::escape});
  rig.runFrom(Step::MainMenu);
}

}  // namespace
}  // namespace zarkoven::testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zarkoven::testing::loadOnce(data, size);
  return 0;
}
