// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/music.h"
#include "frame/startup.h"
#include "support/rig.h"
#include "support/screens.h"
#include "support/small_stack.h"

namespace zarkoven::testing {
namespace {

const std::string kGosmaAtStart = lines(R"(
┌──────────┐                                             ┌──────────┐┌─────────┐
│► ATAQUE  │                                             │ GOSMA    ││ HP    8 │
│          │                                             └──────────┘└─────────┘
│  ITEM    │
│          │
│  FUGA    │
└──────────┘











┌──────────┐
│   VYRA   │
│          │
│ HP    16 │
└──────────┘
)");

const std::string kBeamAcrossRow11 = lines(R"(
                                                         ┌──────────┐┌─────────┐
                                                         │ GOSMA    ││ HP    8 │
                                                         └──────────┘└─────────┘







████████████████████████████████████████████████████████████████████████████████







┌──────────┐
│   VYRA   │
│          │
│ HP    16 │
└──────────┘
)");

const std::string kGosmaBeaten = battleScreen("GOSMA", 0, 16, 0).text();

const std::string kDied =
    Picture().message("│ GOSMA              │", "│ MORREU             │").text();
const std::string kExpWon =
    Picture().message("│ VOCE GANHOU 2      │", "│ PTS DE EXPERIENCIA │").text();
const std::string kLevelUp =
    Picture().message("│ VYRA AVANÇOU       │", "│ UM NIVEL           │").text();
const std::string kMoneyWon =
    Picture().message("│ VOCE RECEBEU 3     │", "│ TALVEKS            │").text();
const std::string kMainMenuOnLutar = mainMenu(2).text();
const std::string kMainMenuOnStatus = mainMenu(1).text();

const std::string kHeroFallen = battleScreen("GOSMA", 8, 0, 0).text();

const std::string kHopeOfVyra = lines(R"(
                                                         ┌──────────┐┌─────────┐
                                                         │ GOSMA    ││ HP    8 │
                                                         └──────────┘└─────────┘















┌──────────┐
│   VYRA   │                ┌────────────────────┐
│          │                │ A ESPERANÇA DE     │
│ HP     0 │                │ VYRA               │
└──────────┘                └────────────────────┘
)");

const std::string kGosmaAgainstAWeakHero = battleScreen("GOSMA", 8, 1).text();
const std::string kNotThePowerOfKruvel =
    battleScreen("GOSMA", 8, 0, 0)
        .message("│ NAO VENCEU O PODER │", "│ DE KRUVEL          │")
        .text();
const std::string kTheAdventureEnds =
    battleScreen("GOSMA", 8, 0, 0)
        .message("│ A AVENTURA         │", "│ ACABA AQUI.        │")
        .text();

const std::string kWayBlocked = battleScreen("RATAZANA", 11, 16, 0)
                                    .message("│ RATAZANA FECHOU O  │", "│ CAMINHO            │")
                                    .text();
const std::string kRatazanaAfterItsAttack = battleScreen("RATAZANA", 11, 14).text();

const std::string kColossoParries = battleScreen("COLOSSO", 255, 218, 0)
                                        .message("│ COLOSSO DEFENDE O  │", "│ ATAQUE DE VYRA     │")
                                        .text();
const std::string kVyraParries = battleScreen("COLOSSO", 255, 218, 0)
                                     .message("│ VYRA DEFENDE O     │", "│ ATAQUE DE COLOSSO  │")
                                     .text();
// The beam of weapon 1 across row 11, with no message left beside it.
const std::string kBeamOverColosso =
    battleScreen("COLOSSO", 255, 218, 0)
        .put(11, 1,
             "────────────────────────────────────────────────────────────────────────────────")
        .text();

const std::string kGosmaAgainstAWoundedHero = battleScreen("GOSMA", 8, 5).text();
const std::string kWoundedHeroOnItem = battleScreen("GOSMA", 8, 5, 2).text();
const std::string kItemBoxOverBattle = battleScreen("GOSMA", 8, 5, 2).itemBox(1, 5, 1, 0).text();
const std::string kVyraUsesKalvinar =
    battleScreen("GOSMA", 8, 5, 0)
        .message("│ VYRA USA           │", "│ KALVINAR           │")
        .text();
const std::string kVyraRecovers = battleScreen("GOSMA", 8, 15, 0)
                                      .message("│ VYRA SE            │", "│ RECUPERA           │")
                                      .text();
const std::string kGosmaAfterItsAttack = battleScreen("GOSMA", 8, 12).text();
const std::string kGosmaCursorOnItem = battleScreen("GOSMA", 8, 16, 2).text();

// A level-30 hero whom the strongest defence (COLOSSO, 250) blocks and who
// blocks COLOSSO in turn, whenever both random values are 0.
const HeroState kBlockingHero{
    .level = 30, .exp = 70000, .money = 0, .weaponId = 1, .armorId = 21, .shieldId = 29, .hp = 218};
// Encounter draws that pick COLOSSO (74) at level 30: the upper band, its top.
const std::vector<float> kMeetColosso{0.99f, 0.99f};

constexpr double kStep = Console::kEmptyCountStepSeconds;
constexpr double kTick = 1 / Console::kTicksPerSecond;

// A moment at which the game waits: for a key, or in a timed pause.
struct Moment {
  std::string wait;
  TextScreen grid;
  double at;
};

class BattleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.newGame();
    game.options.noIntro = true;
    game.options.noSound = true;
    rig.keys.onRead = [&](int) { record("key"); };
    rig.keys.onWait = [&](double s) { record("pause " + std::to_string(static_cast<int>(s))); };
  }

  void record(std::string wait) {
    moments.push_back({std::move(wait), rig.display.shown, rig.clock.elapsed()});
  }

  std::vector<std::string> waits() const {
    std::vector<std::string> result;
    for (const Moment& m : moments) result.push_back(m.wait);
    return result;
  }

  // The waits in order, with the whole screen at each.
  void expectMoments(const std::vector<std::pair<std::string, std::string>>& expected) {
    std::vector<std::string> expectedWaits;
    for (const auto& e : expected) expectedWaits.push_back(e.first);
    ASSERT_EQ(waits(), expectedWaits);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(moments[i].grid.toText(), expected[i].second) << "at wait " << i;
    }
  }

  // The two text rows of the message box (from column 29) at each key wait
  // after the first `skippedKeys` ones.
  std::vector<std::string> messagesAfter(int skippedKeys) const {
    std::vector<std::string> result;
    for (const Moment& m : moments) {
      if (m.wait != "key" || skippedKeys-- > 0) continue;
      TextScreen grid = m.grid;
      std::string rows[2];
      for (int i = 0; i < 2; ++i) {
        for (int c = 1; c < 29; ++c) grid.at(21 + i, c).code = ' ';
        const std::string text = grid.rowText(21 + i);
        if (text.size() > 28) rows[i] = text.substr(28);
      }
      result.push_back(rows[0] + "\n" + rows[1]);
    }
    return result;
  }

  Rig rig{0};
  Game& game = rig.game;
  HeroState& hero = rig.game.hero;
  std::vector<Moment> moments;
};

// The random draws of a fight of several turns against a boss: the hero first
// each turn, then the boss, whose blow is blocked; the last turn's hit ends it.
struct BossFight {
  std::vector<float> turn;
  std::vector<float> lastTurn;
};

void scriptTurns(Rig& rig, const BossFight& fight, int turns) {
  for (int i = 1; i < turns; ++i) rig.random.script(fight.turn);
  rig.random.script(fight.lastTurn);
  for (int i = 0; i < turns; ++i) rig.keys.type(keys::enter);
}

TEST_F(BattleTest, AVictoryWithALevelUpScreenByScreen) {
  hero.exp = 19;
  hero.weaponId = 12;  // attack 88: one blow is enough
  // GOSMA; the hero first; a = 66 against d = 7.
  rig.random.script({0, 0, 0, 0});
  rig.keys.type({keys::enter, keys::enter, keys::enter, keys::enter, keys::enter});
  EXPECT_FALSE(rig.runFrom(Step::Battle));
  expectMoments({{"key", kGosmaAtStart},
                 {"pause 1", kBeamAcrossRow11},
                 {"pause 1", kGosmaBeaten},
                 {"key", kDied},
                 {"key", kExpWon},
                 {"key", kLevelUp},
                 {"key", kMoneyWon},
                 {"key", kMainMenuOnLutar}});
  EXPECT_EQ(moments[1].grid.at(11, 1), (Cell{219, 1, 0}));  // the weapon's glyph and colour
  EXPECT_EQ(moments[1].grid.at(11, 80), (Cell{219, 1, 0}));
  EXPECT_EQ(moments[2].grid.at(2, 60), (Cell{'G', 15, 0}));  // the last flash is white
  EXPECT_EQ(moments[2].grid.at(11, 1), (Cell{' ', 15, 0}));
  EXPECT_EQ(hero.level, 2);
  EXPECT_EQ(hero.exp, 21);
  EXPECT_EQ(hero.money, 53);
  EXPECT_EQ(hero.hp, 16);
  EXPECT_EQ(game.session.menuCursor, 2);
  EXPECT_FALSE(game.session.inBattle);
}

TEST_F(BattleTest, AtMostOneLevelPerVictoryAndNoneAtLevelThirty) {
  struct Case {
    float level, exp, levelAfter;
    bool levelUpShown;
  } cases[] = {{1, 15, 1, false},
               {1, 18, 2, true},
               {1, 100, 2, true},
               {2, 100, 3, true},
               {30, 70000, 30, false}};
  for (const Case& c : cases) {
    moments.clear();
    hero = HeroState{
        .level = c.level, .exp = c.exp, .money = 50, .weaponId = 12, .armorId = 13, .hp = 16};
    // GOSMA (at level 30 from the lower band); the hero first; one blow.
    if (c.level > 10) rig.random.script({0});
    rig.random.script({0, 0, 0, 0});
    rig.keys.type({keys::enter, keys::enter, keys::enter, keys::enter});
    if (c.levelUpShown) rig.keys.type(keys::enter);
    EXPECT_FALSE(rig.runFrom(Step::Battle));
    std::vector<std::string> expected{"│ GOSMA              │\n│ MORREU             │",
                                      "│ VOCE GANHOU 2      │\n│ PTS DE EXPERIENCIA │"};
    if (c.levelUpShown) expected.push_back("│ VYRA AVANÇOU       │\n│ UM NIVEL           │");
    expected.push_back("│ VOCE RECEBEU 3     │\n│ TALVEKS            │");
    expected.push_back("\n");  // the main menu
    EXPECT_EQ(messagesAfter(1), expected) << c.level << " " << c.exp;
    EXPECT_EQ(hero.level, c.levelAfter) << c.level << " " << c.exp;
    EXPECT_EQ(hero.exp, c.exp + 2);
  }
}

// Beating KRUVEL tells its ending and unlocks the hidden boss; beating
// VOSKRALL tells the last one and ends the program on a cleared grey screen.
TEST_F(BattleTest, EachBossEndsTheGameItsOwnWay) {
  const struct Case {
    std::string boss;
    float bossDefeated;
    float encounterDraw;
    BossFight fight;
    int turns;
    std::vector<std::string> ending;  // the messages after the fight
    bool programEnds;
    std::string lastScreen;
    Cell firstCell;
    std::uint8_t lastColour;
  } cases[] = {
      // a = 136 against d = 144, then 30 points; KRUVEL's a = 172 against d = 188.
      {"KRUVEL",
       0,
       0.965f,
       {{0, 0.99f, 0.2f, 0.99f, 0, 0}, {0, 0.99f, 0.2f, 0.99f}},
       8,
       {"│ KRUVEL             │\n│ MORREU             │",
        "│ VOCE GANHOU 0      │\n│ PTS DE EXPERIENCIA │",
        "│ VOCE RECEBEU 0     │\n│ TALVEKS            │",
        "│ KRUVEL ESTA MORTO. │\n│                    │",
        "│ VYRA REALIZOU SEU  │\n│ DESEJO.            │",
        "│ VESK ESTA          │\n│ SATISFEITO NO CEU. │", "\n"},
       false,
       mainMenu(2, 218).text(),
       {218, 15, 0},  // the menu's frame
       15},
      // a = 136 against d = 139, then 30 points; VOSKRALL's a = 191 against d = 249.
      {"VOSKRALL",
       1,
       0.98f,
       {{0, 0.99f, 0.7f, 0.99f, 0, 0.99f}, {0, 0.99f, 0.7f, 0.99f}},
       9,
       {"│ VOSKRALL           │\n│ MORREU             │",
        "│ VOCE GANHOU 0      │\n│ PTS DE EXPERIENCIA │",
        "│ VOCE RECEBEU 0     │\n│ TALVEKS            │",
        "│ PARABENS!          │\n│                    │",
        "│ VYRA SALVOU O      │\n│ SISTEMA SOLAR VORNA│",
        "│ COMPLETAMENTE      │\n│ SOZINHA.           │"},
       true,
       "That's all folks!\n",
       {'T', 7, 0},
       7},
  };
  for (const Case& c : cases) {
    moments.clear();
    hero = HeroState{.level = 30,
                     .exp = 70000,
                     .money = 100,
                     .weaponId = 12,
                     .armorId = 21,
                     .shieldId = 29,
                     .hp = 218,
                     .bossDefeated = c.bossDefeated};
    rig.random.script({0, c.encounterDraw});
    scriptTurns(rig, c.fight, c.turns);
    rig.keys.type(std::vector<std::string>(6, keys::enter));
    EXPECT_EQ(rig.runFrom(Step::Battle), c.programEnds) << c.boss;
    EXPECT_EQ(rig.keys.remaining(), 0u) << c.boss;
    EXPECT_EQ(messagesAfter(c.turns), c.ending) << c.boss;
    // The last screen shown, or the one the program leaves on the terminal.
    EXPECT_EQ(c.programEnds ? rig.grid().toText() : rig.screen(), c.lastScreen) << c.boss;
    EXPECT_EQ(rig.grid().at(1, 1), c.firstCell) << c.boss;
    EXPECT_EQ(rig.grid().at(1, 18), (Cell{' ', c.lastColour, 0})) << c.boss;
    EXPECT_EQ(rig.grid().at(25, 80), (Cell{' ', c.lastColour, 0})) << c.boss;
    EXPECT_EQ(rig.grid().columns(), 80) << c.boss;
    EXPECT_EQ(hero.bossDefeated, 1) << c.boss;
    EXPECT_EQ(hero.hp, 218) << c.boss;
    EXPECT_EQ(hero.exp, 70000) << c.boss;
    EXPECT_EQ(hero.money, 100) << c.boss;
    EXPECT_EQ(game.session.menuCursor, 2) << c.boss;
  }
}

TEST_F(BattleTest, ADefeatShowsItsMessagesOverTheBattleAndStartsANewGame) {
  hero = HeroState{.level = 1,
                   .exp = 15,
                   .money = 999,
                   .weaponId = 3,
                   .armorId = 13,
                   .hp = 1,
                   .kalvinarCount = 9,
                   .sorbelCount = 0,
                   .glavineCount = 4,
                   .bossDefeated = 1};
  rig.clock.advance(500);
  // GOSMA; the monster first; a = 13 against d = 10.
  rig.random.script({0, 0.99f, 0.99f, 0});
  rig.keys.type({keys::enter, keys::enter, keys::enter, keys::enter});
  EXPECT_FALSE(rig.runFrom(Step::Battle));
  expectMoments({{"key", kGosmaAgainstAWeakHero},
                 {"pause 1", kHeroFallen},
                 {"key", kHopeOfVyra},
                 {"key", kNotThePowerOfKruvel},
                 {"key", kTheAdventureEnds},
                 {"key", kMainMenuOnStatus}});
  HeroState fresh = kNewHero;
  fresh.hp = 16;
  EXPECT_EQ(hero, fresh);
  EXPECT_EQ(game.session.menuCursor, 1);
  EXPECT_EQ(game.playTime(), 0);
  EXPECT_TRUE(game.options.noSound);
}

TEST_F(BattleTest, ASuccessfulEscapeFromTheMainMenuPlaysItsTonesAndReturnsOnStatus) {
  game.options.noSound = false;
  game.session.menuCursor = 2;
  rig.random.script({0, 0});  // GOSMA; escape roll 1 of 101 against 100
  rig.keys.type({keys::enter, keys::down, keys::down, keys::enter});
  EXPECT_FALSE(rig.runFrom(Step::MainMenu));
  ASSERT_EQ(waits(), std::vector<std::string>(5, "key"));
  EXPECT_EQ(moments[1].grid.toText(), kGosmaAtStart);
  EXPECT_EQ(moments[3].grid.at(6, 2).code, 16);  // on FUGA
  EXPECT_EQ(moments[4].grid.toText(), kMainMenuOnStatus);
  EXPECT_EQ(game.session.menuCursor, 1);
  EXPECT_EQ(hero.hp, 16);
  EXPECT_EQ(rig.random.draws, 2);

  ASSERT_EQ(rig.speaker.sounds.size(), 1u + 3 * 31 + 4 * 44);
  EXPECT_EQ(rig.speaker.sounds[0].source, "T255O1L15ABCABCABEDCB");
  std::vector<float> expected;
  for (int i = 0; i < 3; ++i) {
    for (int f = 400; f <= 700; f += 10) expected.push_back(static_cast<float>(f));
  }
  for (int i = 0; i < 4; ++i) {
    for (int f = 37; f <= 295; f += 6) expected.push_back(static_cast<float>(f));
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& sound = rig.speaker.sounds[i + 1];
    ASSERT_EQ(sound.tones.size(), 1u);
    EXPECT_EQ(sound.tones[0].frequency, expected[i]) << i;
    EXPECT_NEAR(sound.tones[0].seconds, 0.1 * kTick, 1e-8) << i;
  }
}

// The escape roll, 1 to 101, against the monster's chance: equal escapes,
// one more is caught, and a chance of 100 fails on 101.
TEST_F(BattleTest, TheEscapeRollAgainstTheChanceAtItsBounds) {
  const struct Case {
    float monsterDraw, escapeDraw;
    bool escapes;
    std::string monster, wayBlocked;
    int monsterHp;
  } cases[] = {
      {0.5f, 0.49f, true, "RATAZANA", "", 11},                        // chance 50, roll 50
      {0.5f, 0.5f, false, "RATAZANA", "│ RATAZANA FECHOU O  │", 11},  // roll 51
      {0, 0.99f, true, "GOSMA", "", 8},                               // chance 100, roll 100
      {0, 0.995f, false, "GOSMA", "│ GOSMA FECHOU O     │", 8},       // roll 101
  };
  for (const Case& c : cases) {
    Rig r{0};
    r.newGame();
    r.game.options.noSound = true;
    r.random.script({c.monsterDraw, c.escapeDraw});
    r.random.fallback = 0;  // the monster's blow, should the escape fail
    std::vector<std::string> pauses;
    r.keys.onWait = [&](double) { pauses.push_back(r.display.shown.toText()); };
    r.keys.type({keys::up, keys::enter});
    EXPECT_FALSE(r.runFrom(Step::Battle));
    EXPECT_EQ(r.game.session.inBattle, !c.escapes) << c.escapeDraw;
    if (c.escapes) {
      EXPECT_EQ(r.screen(), mainMenu(1).text()) << c.escapeDraw;
      EXPECT_TRUE(pauses.empty()) << c.escapeDraw;
    } else {
      ASSERT_FALSE(pauses.empty()) << c.escapeDraw;
      EXPECT_EQ(pauses.front(), battleScreen(c.monster, c.monsterHp, 16, 0)
                                    .message(c.wayBlocked, "│ CAMINHO            │")
                                    .text())
          << c.escapeDraw;
    }
  }
}

bool messageAreaBlank(const TextScreen& screen) {
  for (int row = 20; row <= 23; ++row) {
    for (int column = 29; column <= 50; ++column) {
      if (screen.at(row, column).code != ' ') return false;
    }
  }
  return true;
}

// After a turn the monster began, an item or a failed escape is still the
// hero's whole turn: the monster's attack ends it (with the message box
// blank while the HeroBox flashes), and the command menu comes back on ATAQUE.
TEST_F(BattleTest, AnItemOrAFailedEscapeEndsTheTurnWhoeverBeganTheLastOne) {
  // GOSMA; 51: the monster first, a = 10 against d = 10 (1 point); the hero's
  // a = 12 against d = 7 (5 points).
  const std::vector<float> kMonsterFirst{0, 0.5f, 0, 0, 0, 0.99f, 0};
  const struct Case {
    std::string what;
    std::vector<std::string> keys;
    std::vector<float> draws;
    int heroHp;
  } cases[] = {
      // SORBEL, the second item: 15 + 40, at most 16; then the monster's 1 point.
      {"SORBEL", {keys::down, keys::enter, keys::down, keys::enter, keys::enter}, {0, 0, 0}, 15},
      // Roll 101 against GOSMA's 100; then the monster's 1 point.
      {"FUGA", {keys::up, keys::enter}, {0.995f, 0, 0, 0}, 14},
  };
  for (const Case& c : cases) {
    Rig r{0};
    r.newGame();
    r.game.options.noSound = true;
    r.display.keepFrames = true;
    r.random.script(kMonsterFirst);
    r.random.script(c.draws);
    r.keys.type(keys::enter);
    r.keys.type(c.keys);
    EXPECT_FALSE(r.runFrom(Step::Battle));
    EXPECT_EQ(r.screen(), battleScreen("GOSMA", 3, c.heroHp).text()) << c.what;
    EXPECT_EQ(r.game.session.menuCursor, battleCommands::kAtaque) << c.what;
    EXPECT_EQ(r.random.draws, static_cast<int>(kMonsterFirst.size() + c.draws.size())) << c.what;
    int redFrames = 0;
    for (const auto& frame : r.display.frames) {
      if (frame.screen.at(20, 5).fg != 12) continue;
      ++redFrames;
      EXPECT_TRUE(messageAreaBlank(frame.screen)) << c.what << " at " << frame.at;
    }
    EXPECT_GT(redFrames, 0) << c.what;
  }
}

TEST_F(BattleTest, AFailedEscapeGivesTheMonsterAFreeAttackAndThenTheCommandMenu) {
  rig.random.script({0.5f});      // RATAZANA, escape chance 50
  rig.random.script({0.99f});     // escape roll 100
  rig.random.script({0.99f, 0});  // a = 12 against d = 10
  rig.keys.type({keys::up, keys::enter});
  EXPECT_FALSE(rig.runFrom(Step::Battle));
  ASSERT_EQ(waits(), (std::vector<std::string>{"key", "key", "pause 2", "key"}));
  EXPECT_EQ(moments[1].grid.at(6, 2).code, 16);  // Up on ATAQUE goes to FUGA
  EXPECT_EQ(moments[2].grid.toText(), kWayBlocked);
  EXPECT_EQ(moments[3].grid.toText(), kRatazanaAfterItsAttack);
  EXPECT_EQ(hero.hp, 14);
  EXPECT_EQ(game.battle.monsterHp, 11);
  EXPECT_EQ(game.battle.initiative, 0);
  EXPECT_EQ(rig.random.draws, 4);
}

TEST_F(BattleTest, FailedEscapesFromAMonsterThatCannotBeEscapedEndInADefeat) {
  hero = HeroState{.level = 30, .exp = 70000, .weaponId = 1, .armorId = 13, .hp = 3};
  rig.random.script(kMeetColosso);
  rig.random.script({0});         // escape roll 1 against 0
  rig.random.script({0.99f, 0});  // a = 150 against d = 94
  rig.keys.type({keys::up, keys::enter, keys::enter, keys::enter, keys::enter});
  EXPECT_FALSE(rig.runFrom(Step::Battle));
  EXPECT_EQ(waits(), (std::vector<std::string>{"key", "key", "pause 2", "pause 1", "key", "key",
                                               "key", "key"}));
  EXPECT_EQ(hero.level, 1);  // a new game
}

TEST_F(BattleTest, EachSideParriesInTheOrderOfTheInitiative) {
  struct Case {
    float initiativeDraw;
    std::string first, second;
  } cases[] = {{0, kColossoParries, kVyraParries},       // initiative 1
               {0.49f, kColossoParries, kVyraParries},   // 50
               {0.5f, kVyraParries, kColossoParries},    // 51
               {0.99f, kVyraParries, kColossoParries}};  // 100
  for (const Case& c : cases) {
    for (const bool noSound : {false, true}) {
      moments.clear();
      rig.speaker.sounds.clear();
      game.options.noSound = noSound;
      hero = kBlockingHero;
      rig.random.script(kMeetColosso);
      rig.random.script({c.initiativeDraw, 0, 0, 0, 0});
      rig.keys.type(keys::enter);
      EXPECT_FALSE(rig.runFrom(Step::Battle));
      // Without sound the hero's beam adds a pause of its own.
      std::vector<std::string> expected{"key", "pause 2", "pause 2", "key"};
      const bool heroFirst = c.first == kColossoParries;
      if (noSound) expected.insert(expected.begin() + (heroFirst ? 1 : 2), "pause 1");
      ASSERT_EQ(waits(), expected) << c.initiativeDraw << noSound;
      std::vector<std::string> parries;
      for (const Moment& m : moments) {
        if (m.wait == "pause 2") parries.push_back(m.grid.toText());
      }
      EXPECT_EQ(parries, (std::vector<std::string>{c.first, c.second}))
          << c.initiativeDraw << noSound;
      // Without sound the beam waits a second, after a parry of the hero's too.
      for (const Moment& m : moments) {
        if (m.wait == "pause 1") {
          EXPECT_EQ(m.grid.toText(), kBeamOverColosso) << c.initiativeDraw;
        }
      }
      EXPECT_EQ(moments.back().grid.at(2, 2).code, 16);
      EXPECT_EQ(game.session.menuCursor, 1);
      EXPECT_EQ(hero.hp, 218);
      EXPECT_EQ(game.battle.monsterHp, 255);
      // Each parry is told with a tone of 1000 Hz for 6 ticks.
      int parryTones = 0;
      for (const auto& sound : rig.speaker.sounds) {
        if (sound.source.empty() && sound.tones[0].frequency == 1000) {
          ++parryTones;
          EXPECT_NEAR(sound.tones[0].seconds, 6 * kTick, 1e-8);
        }
      }
      EXPECT_EQ(parryTones, noSound ? 0 : 2);
    }
  }
}

// Both blows get through; the initiative alone decides their order and that
// only the first is followed by a pause.
TEST_F(BattleTest, TheInitiativeDecidesWhoStrikesFirstRightAtFifty) {
  struct Shown {
    std::string wait;
    int heroHp, monsterHp;
  };
  // GOSMA; the hero's blow is a = 12 against d = 7 (5 points), GOSMA's is
  // a = 10 against d = 10 (1 point), in whichever order they come.
  const struct Case {
    float initiativeDraw;
    std::vector<float> blows;
    std::vector<Shown> shown;
  } cases[] = {
      {0.49f,  // 50: the hero first
       {0.99f, 0, 0, 0, 0},
       {{"key", 16, 8}, {"pause 1", 16, 8}, {"pause 1", 16, 3}, {"key", 15, 3}}},
      {0.5f,  // 51: the monster first
       {0, 0, 0, 0.99f, 0},
       {{"key", 16, 8}, {"pause 1", 15, 8}, {"pause 1", 15, 8}, {"key", 15, 3}}},
  };
  auto field = [](int value, std::size_t width) {
    const std::string digits = std::to_string(value);
    return std::string(width - digits.size(), ' ') + digits;
  };
  for (const Case& c : cases) {
    Rig r{0};
    r.newGame();
    r.game.options.noSound = true;
    std::vector<std::string> seen;
    auto look = [&](const std::string& wait) {
      const TextScreen& shown = r.display.shown;
      seen.push_back(wait + " " + shown.rowText(22).substr(0, 16) + " " +
                     shown.rowText(2).substr(shown.rowText(2).rfind("HP")));
    };
    r.keys.onRead = [&](int) { look("key"); };
    r.keys.onWait = [&](double s) { look("pause " + std::to_string(static_cast<int>(s))); };
    r.random.script({0, c.initiativeDraw});
    r.random.script(c.blows);
    r.keys.type(keys::enter);
    EXPECT_FALSE(r.runFrom(Step::Battle));
    std::vector<std::string> expected;
    for (const Shown& s : c.shown) {
      expected.push_back(s.wait + " │ HP  " + field(s.heroHp, 4) + " │ HP " +
                         field(s.monsterHp, 4) + " │");
    }
    EXPECT_EQ(seen, expected) << c.initiativeDraw;
  }
}

TEST_F(BattleTest, AnItemUsedInBattleCostsTheTurnAndTheMonsterAttacks) {
  hero.hp = 5;
  rig.random.script({0, 0.99f, 0});  // GOSMA; its attack: a = 13 against d = 10
  rig.keys.type({keys::down, keys::enter, keys::enter, keys::enter});
  EXPECT_FALSE(rig.runFrom(Step::Battle));
  expectMoments({{"key", kGosmaAgainstAWoundedHero},
                 {"key", kWoundedHeroOnItem},
                 {"key", kItemBoxOverBattle},
                 {"key", kVyraUsesKalvinar},
                 {"pause 1", kVyraRecovers},
                 {"key", kGosmaAfterItsAttack}});
  EXPECT_EQ(hero.kalvinarCount, 4);
  EXPECT_EQ(hero.hp, 12);
  EXPECT_EQ(game.battle.monsterHp, 8);
  EXPECT_EQ(game.battle.initiative, 0);
  EXPECT_EQ(rig.random.draws, 3);
}

TEST_F(BattleTest, EscapeFromTheItemMenuReturnsToTheCommandsWithoutATurn) {
  rig.random.script({0});
  rig.keys.type({keys::down, keys::enter, keys::escape});
  EXPECT_FALSE(rig.runFrom(Step::Battle));
  expectMoments({{"key", kGosmaAtStart},
                 {"key", kGosmaCursorOnItem},
                 {"key", battleScreen("GOSMA", 8, 16, 2).itemBox(1, 5, 1, 0).text()},
                 {"key", kGosmaCursorOnItem}});
  EXPECT_EQ(game.session.menuCursor, 2);
  EXPECT_EQ(rig.random.draws, 1);
  EXPECT_EQ(hero.hp, 16);
}

TEST_F(BattleTest, TheCommandMenuWrapsIgnoresOtherKeysAndPlaysTheTuneOnlyOnce) {
  game.options.noSound = false;
  rig.random.script({0});
  // Down is typed before the screen is drawn (thrown away with the buffer),
  // Up during the battle tune (kept for the first read).
  rig.keys.pressAt(0, keys::down);
  rig.keys.pressAt(0.1, keys::up);
  rig.keys.type({keys::down, keys::down, keys::escape, "a", keys::up});
  rig.keys.onRead = [&](int read) {
    record("key");
    if (read == 4) game.console.screen().at(15, 40).code = '*';
  };
  EXPECT_FALSE(rig.runFrom(Step::Battle));
  const int cursorAt[] = {1, 3, 1, 2, 2, 2, 1};
  ASSERT_EQ(moments.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    for (int entry = 1; entry <= 3; ++entry) {
      EXPECT_EQ(moments[i].grid.at(2 * entry, 2).code, entry == cursorAt[i] ? 16 : ' ') << i;
    }
  }
  // Escape and letters neither act nor redraw; a move redraws everything.
  EXPECT_EQ(moments[4].grid.at(15, 40).code, '*');
  EXPECT_EQ(moments[5].grid.at(15, 40).code, '*');
  EXPECT_EQ(moments[6].grid.at(15, 40).code, ' ');
  EXPECT_EQ(rig.speaker.sounds.size(), 1u);
  EXPECT_EQ(rig.random.draws, 1);
  EXPECT_EQ(game.session.menuCursor, 1);
}

// The hero first against GOSMA: a = 12 against d = 7 (5 points), then GOSMA's
// a = 10 against d = 10 (1 point).
const std::vector<float> kExchangeOfBlows{0, 0, 0.99f, 0, 0, 0, 0};

TEST_F(BattleTest, TheTonesOfAnExchangeOfBlows) {
  game.options.noSound = false;
  rig.random.script(kExchangeOfBlows);
  rig.keys.type(keys::enter);
  EXPECT_FALSE(rig.runFrom(Step::Battle));
  EXPECT_EQ(waits(), (std::vector<std::string>{"key", "pause 1", "key"}));
  EXPECT_EQ(game.battle.monsterHp, 3);
  EXPECT_EQ(hero.hp, 15);

  const auto& sounds = rig.speaker.sounds;
  ASSERT_EQ(sounds.size(), 1u + 80 + 7 + 14);
  auto expectTone = [&](std::size_t i, float frequency, double ticks) {
    ASSERT_TRUE(sounds[i].source.empty()) << i;
    ASSERT_EQ(sounds[i].tones.size(), 1u) << i;
    EXPECT_EQ(sounds[i].tones[0].frequency, frequency) << i;
    EXPECT_NEAR(sounds[i].tones[0].seconds, ticks * kTick, 1e-8) << i;
  };
  auto gapBefore = [&](std::size_t i) {
    return sounds[i].startedAt - (sounds[i - 1].startedAt + sounds[i - 1].seconds());
  };
  for (std::size_t i = 1; i <= 80; ++i) {
    expectTone(i, 900, 0.15);  // the beam of weapon 2, one tone per column
    if (i > 1) {
      EXPECT_NEAR(gapBefore(i), 0, 1e-9);
    }
  }
  EXPECT_NEAR(gapBefore(81), 80 * 150 * kStep, 1e-9);  // the wipe
  for (std::size_t i = 81; i <= 87; ++i) expectTone(i, 50, 0.5);
  EXPECT_NEAR(gapBefore(88), 1, 1e-9);  // the pause before the monster's attack
  for (std::size_t i = 88; i <= 101; ++i) {
    expectTone(i, (i - 88) % 2 == 0 ? 200 : 75, 0.9);
    if (i > 88) {
      EXPECT_NEAR(gapBefore(i), 1750 * kStep, 1e-9);
    }
  }
  // No pause after the monster's blow: the command menu comes at once.
  EXPECT_NEAR(moments[2].at, sounds[101].startedAt + sounds[101].seconds() + 1750 * kStep, 1e-9);
}

TEST_F(BattleTest, WithoutSoundQuietWaitsTakeThePlaceOfTheAnimationTones) {
  rig.random.script(kExchangeOfBlows);
  rig.keys.type(keys::enter);
  EXPECT_FALSE(rig.runFrom(Step::Battle));
  EXPECT_TRUE(rig.speaker.sounds.empty());
  ASSERT_EQ(waits(), (std::vector<std::string>{"key", "pause 1", "pause 1", "key"}));
  EXPECT_NEAR(moments[0].at, 0, 1e-6);  // no battle tune
  EXPECT_NEAR(moments[1].at, 0, 1e-6);  // the beam is drawn at once, then a second
  // The wipe, then seven flashes of 0.15 s.
  EXPECT_NEAR(moments[2].at, 1 + 80 * 150 * kStep + 7 * 0.15, 1e-5);
  // Seven flashes of the HeroBox: 0.1 s and 0.15 s, each half followed by the
  // empty count.
  EXPECT_NEAR(moments[3].at, moments[2].at + 1 + 7 * (0.1 + 0.15 + 2 * 1750 * kStep), 1e-5);
}

// The colours one cell was shown in, one entry per change, with how long
// each lasted until the next change (the last one lasts 0).
std::vector<std::pair<int, double>> colourRuns(const std::vector<RecordingDisplay::Frame>& frames,
                                               int row, int column) {
  std::vector<std::pair<int, double>> runs;
  double since = 0;
  for (const auto& frame : frames) {
    const int fg = frame.screen.at(row, column).fg;
    if (!runs.empty() && runs.back().first == fg) continue;
    if (!runs.empty()) runs.back().second = frame.at - since;
    runs.push_back({fg, 0});
    since = frame.at;
  }
  return runs;
}

// Each step of the animations is shown for as long as its tone lasts or, without
// sound, the wait in its place: the beam growing column by column (drawn at
// once without sound), its wipe, and both boxes' flashes.
TEST_F(BattleTest, EveryStepOfTheAnimationsIsShownForItsTime) {
  for (const bool noSound : {true, false}) {
    Rig r{0};
    r.newGame();
    r.game.options.noSound = noSound;
    r.display.keepFrames = true;
    r.random.script(kExchangeOfBlows);
    r.keys.type(keys::enter);
    EXPECT_FALSE(r.runFrom(Step::Battle));
    const auto& frames = r.display.frames;

    std::vector<std::string> beamRows;
    for (const auto& frame : frames) {
      const std::string row = frame.screen.rowText(11);
      if (beamRows.empty() || beamRows.back() != row) beamRows.push_back(row);
    }
    auto beam = [](int from, int to) {
      std::string row(static_cast<std::size_t>(from - 1), ' ');
      for (int c = from; c <= to; ++c) row += "─";
      return row;
    };
    std::vector<std::string> expectedRows{""};
    for (int column = noSound ? 1 : 80; column >= 1; --column)
      expectedRows.push_back(beam(column, 80));
    for (int last = 79; last >= 1; --last) expectedRows.push_back(beam(1, last));
    expectedRows.push_back("");
    EXPECT_EQ(beamRows, expectedRows) << noSound;

    const auto monsterBox = colourRuns(frames, 2, 60);
    const int monsterColours[] = {15, 14, 12, 14, 12, 14, 12, 15};
    ASSERT_EQ(monsterBox.size(), std::size(monsterColours)) << noSound;
    for (std::size_t i = 0; i < monsterBox.size(); ++i) {
      EXPECT_EQ(monsterBox[i].first, monsterColours[i]) << i;
      if (i >= 1 && i <= 6) {
        EXPECT_NEAR(monsterBox[i].second, noSound ? 0.15 : 0.5 * kTick, 1e-5) << i << noSound;
      }
    }

    const auto heroBox = colourRuns(frames, 20, 5);
    ASSERT_EQ(heroBox.size(), 15u) << noSound;
    EXPECT_EQ(heroBox.front().first, 15);
    EXPECT_EQ(heroBox.back().first, 15);
    for (std::size_t i = 1; i <= 13; ++i) {
      const bool red = i % 2 == 1;
      const double wait = noSound ? (red ? 0.1 : 0.15) : 0.9 * kTick;
      EXPECT_EQ(heroBox[i].first, red ? 12 : 14) << i;
      EXPECT_NEAR(heroBox[i].second, wait + 1750 * kStep, 1e-5) << i << noSound;
    }
  }
}

TEST_F(BattleTest, KeysPressedDuringQuietWaitsAreThrownAwayButNotDuringTones) {
  for (bool noSound : {true, false}) {
    Rig r{0};
    r.newGame();
    r.game.options.noSound = noSound;
    std::vector<double> pauses;
    r.keys.onWait = [&](double) { pauses.push_back(r.clock.elapsed()); };
    double tune = 0;
    for (const Tone& t : MusicPlayer().compose("T255O1L15ABCABCABEDCB")) tune += t.seconds;
    // During the third flash of the monster's box.
    const double flashes =
        noSound ? 1 + 80 * 150 * kStep : tune + 80 * 0.15 * kTick + 80 * 150 * kStep;
    r.random.script(kExchangeOfBlows);
    r.keys.type(keys::enter);
    r.keys.pressAt(flashes + (noSound ? 0.35 : 2.5 * 0.5 * kTick), "x");
    EXPECT_FALSE(r.runFrom(Step::Battle));
    ASSERT_FALSE(pauses.empty());
    const double pauseStart = pauses.back();
    if (noSound) {
      // The key went with the flush of a quiet wait: the pause lasts its second
      // and the HeroBox flashes follow.
      EXPECT_NEAR(r.clock.elapsed() - pauseStart, 1 + 7 * (0.25 + 2 * 1750 * kStep), 1e-5);
    } else {
      // The key is still waiting: the pause ends at once.
      ASSERT_FALSE(r.speaker.sounds.empty());
      EXPECT_EQ(r.speaker.sounds[88].tones[0].frequency, 200);
      EXPECT_NEAR(r.speaker.sounds[88].startedAt, pauseStart, 1e-9);
    }
    EXPECT_EQ(r.keys.remaining(), 0u);
  }
}

TEST(BattleStack, TenThousandTurnsOfParriesRunInConstantStack) {
  Rig rig;
  rig.newGame();
  rig.game.options.noSound = true;
  rig.game.hero = kBlockingHero;
  rig.random.script(kMeetColosso);
  rig.random.fallback = 0;  // the hero first, and every blow of both sides blocked
  const int turns = 10000;
  for (int i = 0; i < turns; ++i) rig.keys.type(keys::enter);
  bool ended = true;
  // 64 KiB is far less than a battle that nests one call per hand-off would need.
  runOnSmallStack(64 * 1024, [&] { ended = rig.runFrom(Step::Battle); });
  EXPECT_FALSE(ended);
  EXPECT_EQ(rig.keys.remaining(), 0u);
  EXPECT_EQ(rig.keys.reads(), turns + 1);
  EXPECT_EQ(rig.random.draws, 2 + 5 * turns);
  EXPECT_EQ(rig.game.hero.hp, 218);
  EXPECT_EQ(rig.game.battle.monsterHp, 255);
  EXPECT_TRUE(rig.game.session.inBattle);
}

}  // namespace
}  // namespace zarkoven::testing
