// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>

#include "save_load_rig.h"

namespace zarkoven::testing {
namespace {

using Op = MemoryFiles::Op;

// The 6 is the menu row of ABRIR and the 1 puts the question's cursor on SIM.
const std::string kLoadQuestionScreen =
    questionScreen(6, 1, "│ DESEJA ABRIR       │", "│ O JOGO ?           │");

// The HeroBox already shows the loaded HP while the message waits.
const std::string kLoadedScreen =
    mainMenu(6, 19).message("│ JOGO CARREGADO     │", "│ COM SUCESSO.       │").text();

// What a battle or two might have made of the saved hero.
void playOn(HeroState& hero) {
  // Weapon, armour, sorbels and glavines keep their values, so a load after this proves the
  // restoring of the seven fields set here; the test that saves a hero of each level covers the
  // others.
  hero.level = 4;
  hero.exp = 250;
  hero.money = 140;
  hero.hp = 5;
  hero.kalvinarCount = 0;
  hero.shieldId = 24;
  hero.bossDefeated = 1;
}

TEST_F(SaveLoadTest, LoadAsksOverTheMainMenuWithTheCursorOnSim) {
  // With no keys for the question, the run stops there: wait 0 is the main menu and wait 1 the
  // question. The file must not be opened before the answer.
  choose(6, {});
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[1].screen, kLoadQuestionScreen);
  EXPECT_EQ(rig.files.calls(Op::Open), 0);
}

TEST_F(SaveLoadTest, ALoadAfterPlayingOnRestoresTheSavedHero) {
  rig.game.hero = kSavedHero;
  save();
  playOn(rig.game.hero);
  load();
  // The four waits are the main menu, the question, the success message and the main menu again.
  ASSERT_EQ(waits.size(), 4u);
  EXPECT_EQ(waits[2].screen, kLoadedScreen);
  EXPECT_EQ(waits[3].message, kNoMessage);
  EXPECT_EQ(rig.row(22), "│ HP    19 │");
  EXPECT_EQ(rig.game.hero, kSavedHero);
  EXPECT_FALSE(rig.game.session.inBattle);
  EXPECT_EQ(rig.files.openHandles(), 0);
}

TEST_F(SaveLoadTest, EveryLevelsHeroSavedByTheGameLoadsBack) {
  for (int level = 1; level <= kTopLevel; ++level) {
    // The formulas keep each field within what a load accepts: weapons 1 to 12, armour 13 to 21,
    // and shields 22 to 29 or 0 for none. Level 9 has no shield and level 10 has shield 22, so the
    // refused 21 never comes up. The largest value, 900000 at level 30, is still exact in a float.
    const HeroState hero{static_cast<float>(level),
                         static_cast<float>(level * level * 1000),
                         static_cast<float>(level * 777),
                         static_cast<float>(1 + level % 12),
                         static_cast<float>(13 + level % 9),
                         level % 9 == 0 ? 0.0f : static_cast<float>(21 + level % 9),
                         rig.game.tables.levels[level].maxHp,
                         static_cast<float>(level % 4 == 0 ? 99 : level),
                         static_cast<float>(99 - level),
                         static_cast<float>(level % 3),
                         static_cast<float>(level > 15)};
    rig.game.hero = hero;
    save();
    // Overwrites the hero between save and load. Without this the final comparison would pass even
    // if the load changed nothing.
    rig.game.hero = {1, 0, 50, 2, 13, 0, 16, 5, 1, 0, 0};
    load();
    EXPECT_EQ(messages()[2], kLoadedMessage) << level;
    EXPECT_EQ(rig.game.hero, hero) << level;
  }
}

TEST_F(SaveLoadTest, PlayTimeGoesOnFromTheSavedTime) {
  rig.clock.advance(3600);
  save();
  rig.clock.advance(500);  // played on, then changed its mind
  load();
  // Exact, because no time has passed since the load. The 500 seconds played after the save must
  // not count. The later check allows for float rounding.
  EXPECT_EQ(rig.game.playTime(), 3600.0f);
  rig.clock.advance(60);
  EXPECT_NEAR(rig.game.playTime(), 3660.0f, 0.01f);
}

TEST(LoadPlayTime, ASavedHourLoadedJustAfterMidnightGoesOnFromAnHour) {
  // The clock starts at 1000 seconds, less than the saved hour, so the start time becomes 1000 -
  // 3600 = -2600. A minute later the play time is 1060 + 2600 = 3660; clamping the start at zero
  // would lose the difference.
  SaveLoadRig r(1000);
  r.putSave(recordOf(kSavedHero, 3600));
  r.load();
  EXPECT_EQ(r.messages()[2], kLoadedMessage);
  EXPECT_EQ(r.rig.game.sessionClock.startTime, -2600.0f);
  r.rig.clock.advance(60);
  EXPECT_NEAR(r.rig.game.playTime(), 3660.0f, 0.01f);
}

// The two halves differ in direction: a load that could set the flag but not clear it would pass
// the first and fail the second.
TEST_F(SaveLoadTest, TheBossFlagIsRestoredBothWays) {
  rig.game.hero.bossDefeated = 1;
  save();
  rig.game.hero.bossDefeated = 0;
  load();
  EXPECT_EQ(rig.game.hero.bossDefeated, 1);

  // Puts a 1 in the file first, so the next save has to replace it with a 0.
  save();
  rig.game.hero.bossDefeated = 0;
  save();
  rig.game.hero.bossDefeated = 1;
  load();
  EXPECT_EQ(rig.game.hero.bossDefeated, 0);
}

TEST(LoadRefusals, FilesOfAnyOtherLengthAreNotRead) {
  const SaveBytes good = encodeSaveRecord(recordOf(kSavedHero, 10));
  // A record has 42 bytes. The shorter sizes cut a good record, and 43 and 100 add zeros after a
  // complete one, so length is the one thing wrong with the longer files.
  for (std::size_t size : {0, 1, 41, 43, 100}) {
    SaveLoadRig r;
    std::vector<std::uint8_t> bytes(good.begin(), good.end());
    bytes.resize(size, 0);
    r.putSave(bytes);
    const HeroState hero = r.rig.game.hero;
    const float startTime = r.rig.game.sessionClock.startTime;
    r.load();
    EXPECT_EQ(r.messages(),
              (std::vector<std::string>{kNoMessage, kLoadQuestion, kInvalidMessage, kNoMessage}))
        << size;
    // The length decides before any byte is read, and the refused file must be left as it was.
    EXPECT_EQ(r.rig.files.calls(Op::Read), 0) << size;
    EXPECT_EQ(r.rig.files.openHandles(), 0) << size;
    EXPECT_EQ(r.saveFile(), bytes) << size;
    EXPECT_EQ(r.rig.game.hero, hero) << size;
    EXPECT_EQ(r.rig.game.sessionClock.startTime, startTime) << size;
  }
}

// A file of the right length that another program cuts short while the game
// reads it is as incomplete as a short one; its last field, read as zeros,
// would otherwise pass for a hero who never beat KRUVEL.
TEST(LoadRefusals, AFileCutShortWhileItIsReadIsNotLoaded) {
  HeroState saved = kSavedHero;
  saved.bossDefeated = 1;
  // The file itself has 42 bytes and passes the length check, so the shortage has to be noticed
  // from the read. The counts stop at nothing, after the tag, two bytes before the end and one
  // byte before the end.
  for (std::size_t read : {0, 12, 40, 41}) {
    SaveLoadRig r;
    r.putSave(recordOf(saved, 10));
    r.rig.files.shortReadNext(read);
    const HeroState hero = r.rig.game.hero;
    r.load();
    EXPECT_EQ(r.messages()[2], kInvalidMessage) << read;
    EXPECT_EQ(r.rig.game.hero, hero) << read;
    EXPECT_EQ(r.rig.files.openHandles(), 0) << read;
  }
}

TEST(LoadRefusals, AnyOtherTagIsTheWrongVersion) {
  SaveRecord strange = recordOf(kSavedHero, 10);
  // Level 0 is refused on its own account, yet this record must still give the version message:
  // the tag is judged before the values.
  strange.level = 0;
  for (const char* tag : {"zARKOVENV1.0", "ZARKOVENv1.0", "ZARKOVENV1.1", "ZARKOVENV2.0",
                          "ZARKOVENV1. ", "ZARKOVEN V1."}) {
    for (SaveRecord record : {recordOf(kSavedHero, 10), strange}) {
      SaveLoadRig r;
      // Copies the 12 characters without the terminating zero, as the tag field is filled
      // completely. The tags include changes of case alone, so the comparison has to be exact.
      std::copy_n(tag, 12, record.magic.begin());
      r.putSave(record);
      const HeroState hero = r.rig.game.hero;
      r.load();
      EXPECT_EQ(r.messages()[2], kVersionMessage) << tag;
      EXPECT_EQ(r.rig.game.hero, hero) << tag;
      EXPECT_EQ(r.rig.files.openHandles(), 0) << tag;
    }
  }
}

// Each case changes a record that would load, so the outcome depends on that change. Cases that
// load sit on or just inside a limit and those that fail mostly just outside: weapon 12 loads and
// 13 does not. The HP limit follows the level in the record, 25 for the saved hero and 218 at
// level 30.
TEST(LoadRefusals, RecordsNoGameCouldHaveWrittenAreRefused) {
  // NaN compares false with everything, so a range check written as "below zero or above the
  // limit" would let it through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<void(SaveRecord&)> change;
    bool loads;
  } cases[] = {
      {"level 0", [](SaveRecord& r) { r.level = 0; }, false},
      {"level 31", [](SaveRecord& r) { r.level = 31; }, false},
      {"level -1", [](SaveRecord& r) { r.level = -1; }, false},
      {"level 30 at its most HP", [](SaveRecord& r) { r.level = 30, r.hp = 218; }, true},
      {"weapon 0", [](SaveRecord& r) { r.weaponId = 0; }, false},
      {"weapon 13", [](SaveRecord& r) { r.weaponId = 13; }, false},
      {"weapon 1", [](SaveRecord& r) { r.weaponId = 1; }, true},
      {"weapon 12", [](SaveRecord& r) { r.weaponId = 12; }, true},
      {"armour 12", [](SaveRecord& r) { r.armorId = 12; }, false},
      {"armour 22", [](SaveRecord& r) { r.armorId = 22; }, false},
      {"armour 13", [](SaveRecord& r) { r.armorId = 13; }, true},
      {"armour 21", [](SaveRecord& r) { r.armorId = 21; }, true},
      {"shield 1", [](SaveRecord& r) { r.shieldId = 1; }, false},
      {"shield 21", [](SaveRecord& r) { r.shieldId = 21; }, false},
      {"shield 30", [](SaveRecord& r) { r.shieldId = 30; }, false},
      {"shield -1", [](SaveRecord& r) { r.shieldId = -1; }, false},
      {"no shield", [](SaveRecord& r) { r.shieldId = 0; }, true},
      {"shield 29", [](SaveRecord& r) { r.shieldId = 29; }, true},
      {"hp 0", [](SaveRecord& r) { r.hp = 0; }, false},
      {"hp -5", [](SaveRecord& r) { r.hp = -5; }, false},
      {"hp above the level's most", [](SaveRecord& r) { r.hp = 26; }, false},
      {"hp 219 at level 30", [](SaveRecord& r) { r.level = 30, r.hp = 219; }, false},
      {"hp 1", [](SaveRecord& r) { r.hp = 1; }, true},
      {"hp at the level's most", [](SaveRecord& r) { r.hp = 25; }, true},
      {"kalvinars -1", [](SaveRecord& r) { r.kalvinarCount = -1; }, false},
      {"sorbels -1", [](SaveRecord& r) { r.sorbelCount = -1; }, false},
      {"glavines -1", [](SaveRecord& r) { r.glavineCount = -1; }, false},
      {"99 of each", [](SaveRecord& r) { r.kalvinarCount = r.sorbelCount = r.glavineCount = 99; },
       true},
      {"999 of each", [](SaveRecord& r) { r.kalvinarCount = r.sorbelCount = r.glavineCount = 999; },
       true},
      {"1000 kalvinars", [](SaveRecord& r) { r.kalvinarCount = 1000; }, false},
      {"1000 sorbels", [](SaveRecord& r) { r.sorbelCount = 1000; }, false},
      {"32767 glavines", [](SaveRecord& r) { r.glavineCount = 32767; }, false},
      {"exp -1", [](SaveRecord& r) { r.exp = -1; }, false},
      {"money -1", [](SaveRecord& r) { r.money = -1; }, false},
      {"exp and money at most", [](SaveRecord& r) { r.exp = r.money = 2147483647; }, true},
      {"boss 2", [](SaveRecord& r) { r.bossDefeated = 2; }, false},
      {"boss -1", [](SaveRecord& r) { r.bossDefeated = -1; }, false},
      {"boss 1", [](SaveRecord& r) { r.bossDefeated = 1; }, true},
      {"play time -0.5", [](SaveRecord& r) { r.playTime = -0.5f; }, false},
      {"play time -inf", [=](SaveRecord& r) { r.playTime = -inf; }, false},
      {"play time inf", [=](SaveRecord& r) { r.playTime = inf; }, false},
      {"play time NaN", [=](SaveRecord& r) { r.playTime = nan; }, false},
      {"play time 0", [](SaveRecord& r) { r.playTime = 0; }, true},
      {"play time of years", [](SaveRecord& r) { r.playTime = 2.5e8f; }, true},
      {"play time just below the text's limit",
       [](SaveRecord& r) { r.playTime = std::nextafter(kPlayTimeLimit, 0.0f); }, true},
      {"play time at the text's limit", [](SaveRecord& r) { r.playTime = kPlayTimeLimit; }, false},
      {"play time 3.4e38", [](SaveRecord& r) { r.playTime = 3.4e38f; }, false},
  };
  for (const Case& c : cases) {
    SaveLoadRig r;
    SaveRecord record = recordOf(kSavedHero, 10);
    c.change(record);
    r.putSave(record);
    // Taken before the load, so that a refusal can be shown to leave the hero and the start time
    // untouched, not half replaced.
    const HeroState hero = r.rig.game.hero;
    const float startTime = r.rig.game.sessionClock.startTime;
    r.load();
    if (c.loads) {
      EXPECT_EQ(r.messages()[2], kLoadedMessage) << c.what;
      EXPECT_EQ(r.rig.game.hero, heroOf(record)) << c.what;
    } else {
      EXPECT_EQ(r.messages()[2], kInvalidMessage) << c.what;
      EXPECT_EQ(r.rig.game.hero, hero) << c.what;
      EXPECT_EQ(r.rig.game.sessionClock.startTime, startTime) << c.what;
      // The screen must also keep the new game's 16 HP, not show a value from the refused record.
      EXPECT_EQ(r.rig.row(22), "│ HP    16 │") << c.what;
    }
  }
}

// The largest numbers a load lets through still fit where the screens draw
// them: three digits in the item box, and a play time whose text is exact.
TEST_F(SaveLoadTest, TheLargestLoadableNumbersStayInsideTheirFrames) {
  // The nearest float below the limit is the longest play time that loads.
  SaveRecord record = recordOf(kSavedHero, std::nextafter(kPlayTimeLimit, 0.0f));
  record.kalvinarCount = record.sorbelCount = record.glavineCount = 999;
  putSave(record);
  load();
  ASSERT_EQ(messages()[2], kLoadedMessage);

  // Each screen as it waits for its first key.
  std::string itemBox;
  std::string statusRow;
  rig.keys.onRead = [&](int) {
    // Still empty at the first wait alone, so the box is captured once. Columns 27 to 31 hold
    // three digits, the border and the blank after it; a fourth digit would push the border out of
    // column 30.
    if (itemBox.empty()) {
      for (int row = 4; row <= 6; ++row) {
        for (int column = 27; column <= 31; ++column) {
          appendUtf8(itemBox, cp437ToUnicode(rig.cell(row, column).code));
        }
      }
    } else if (rig.row(2).find("TEMPO") != std::string::npos) {
      statusRow = rig.row(2);
    }
  };
  // Escape leaves the item menu, and the run then ends at the main menu for lack of a key.
  rig.keys.type(keys::escape);
  rig.runFrom(Step::ItemMenu);
  EXPECT_EQ(itemBox, "999│ 999│ 999│ ");
  rig.keys.type(keys::enter);
  rig.runFrom(Step::Status);
  // 268441184 s: 74566 h, 59 min, 44 s; the frame still closes at column 73.
  EXPECT_EQ(statusRow,
            "│  STATUS  │            │ NIVEL     3 ││ TEMPO TOTAL DE JOGO    74566:59:44 │");
}

TEST_F(SaveLoadTest, NaoOrEscapeOpenNothingAndEveryLoadStartsOnSim) {
  choose(6, {keys::escape});
  choose(6, {keys::up, keys::enter});
  // Up from SIM wraps round to NAO, which is 2.
  EXPECT_EQ(waits[2].yesNoCursor, 2);
  // Three downs visit NAO, SIM and NAO, so space answers no. The final 0 means that no question is
  // on the screen any more.
  choose(6, {keys::down, keys::down, keys::down, keys::space});
  EXPECT_EQ(waits[1].yesNoCursor, 1);
  EXPECT_EQ(waits[4].yesNoCursor, 2);
  EXPECT_EQ(waits[5].yesNoCursor, 0);
  // Must come before the last choice of this test, which answers SIM and does open the file.
  EXPECT_EQ(rig.files.calls(Op::Open), 0);
  EXPECT_TRUE(rig.files.files.empty());

  // Leaves the save question while its cursor is on NAO. The load question that follows must not
  // inherit that position.
  choose(5, {keys::down, keys::escape});
  choose(6, {keys::enter, keys::space});
  EXPECT_EQ(waits[1].yesNoCursor, 1);
  EXPECT_EQ(waits[2].message, kInvalidMessage);
}

TEST_F(SaveLoadTest, AbrirBeforeAnySaveLeavesAnEmptyFileThatASaveThenFills) {
  // Opening creates the missing file, and its length of zero then makes it invalid. The empty file
  // must not stop the save below from writing its 42 bytes.
  load();
  EXPECT_EQ(messages()[2], kInvalidMessage);
  EXPECT_EQ(saveFile(), std::vector<std::uint8_t>{});
  EXPECT_EQ(rig.files.openHandles(), 0);

  rig.game.hero = kSavedHero;
  save();
  EXPECT_EQ(messages()[2], kSavedMessage);
  EXPECT_EQ(saveFile().size(), 42u);

  playOn(rig.game.hero);
  load();
  EXPECT_EQ(messages()[2], kLoadedMessage);
  EXPECT_EQ(rig.game.hero, kSavedHero);
}

// The same error can give different codes depending on the operation: EISDIR shows 75 from an open
// but 57 from a read. A failure shows two messages in turn, the general one and the code, so there
// is one more wait than after an invalid file.
TEST(LoadErrors, EachFailureShowsItsCodeAndChangesNothing) {
  struct Case {
    Op op;
    int error;
    int code;
  } cases[] = {
      {Op::Open, ENOSPC, 61},      {Op::Open, EMFILE, 67},      {Op::Open, ENFILE, 67},
      {Op::Open, ENXIO, 68},       {Op::Open, ENODEV, 68},      {Op::Open, EACCES, 75},
      {Op::Open, EPERM, 75},       {Op::Open, EROFS, 70},       {Op::Open, ETXTBSY, 70},
      {Op::Open, ENOMEDIUM, 71},   {Op::Open, EIO, 57},         {Op::Open, ENOENT, 76},
      {Op::Open, ENOTDIR, 76},     {Op::Open, EISDIR, 75},      {Op::Open, ELOOP, 75},
      {Op::Open, EINVAL, 75},      {Op::Open, EWOULDBLOCK, 70}, {Op::Length, EIO, 57},
      {Op::Length, EOVERFLOW, 57}, {Op::Read, EIO, 57},         {Op::Read, EUCLEAN, 72},
      {Op::Read, EAGAIN, 70},      {Op::Read, EISDIR, 57},      {Op::Close, EIO, 57},
      {Op::Close, EINTR, 57},
  };
  for (const Case& c : cases) {
    SaveLoadRig r;
    r.putSave(recordOf(kSavedHero, 10));
    const HeroState hero = r.rig.game.hero;
    const float startTime = r.rig.game.sessionClock.startTime;
    // Applies to the next such call alone, which lets the second load below succeed with the same
    // file.
    r.rig.files.failNext(c.op, c.error);
    r.loadFailing();
    EXPECT_EQ(r.messages(), (std::vector<std::string>{kNoMessage, kLoadQuestion, kLoadFailed,
                                                      codeMessage(c.code), kNoMessage}))
        << c.error;
    EXPECT_EQ(r.rig.game.hero, hero) << c.error;
    EXPECT_EQ(r.rig.game.sessionClock.startTime, startTime) << c.error;
    // Holds for a failed close as well: the handle must not count as open afterwards.
    EXPECT_EQ(r.rig.files.openHandles(), 0) << c.error;

    // The failure must leave both the file and the game fit for another attempt.
    r.load();
    EXPECT_EQ(r.messages()[2], kLoadedMessage) << c.error;
    EXPECT_EQ(r.rig.game.hero, kSavedHero) << c.error;
  }
}

TEST_F(SaveLoadTest, AFailedCloseOfAShortFileIsAnErrorNotAnInvalidFile) {
  // Ten bytes alone would give the invalid file message. The file is closed before that verdict is
  // shown, so the error from the close takes its place.
  putSave(std::vector<std::uint8_t>(10, 0));
  rig.files.failNext(Op::Close, EIO);
  loadFailing();
  EXPECT_EQ(messages()[2], kLoadFailed);
  EXPECT_EQ(messages()[3], codeMessage(57));
  EXPECT_EQ(rig.files.openHandles(), 0);
}

}  // namespace
}  // namespace zarkoven::testing
