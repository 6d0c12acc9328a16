// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "save_load_rig.h"

namespace zarkoven::testing {
namespace {

using Op = MemoryFiles::Op;

// Plays the save command through the main menu against files kept in memory, and checks the screen
// at each wait for a key, the bytes stored and the code shown for a failure. A save opens the old
// file, fills a new one and renames it over the old. If there is no room or permission for a new
// file, it writes over the old one instead. Failures are queued before the command runs and are
// used up by the calls they hit, so a second save in the same test shows that the game recovered.
const std::string kSaveQuestionScreen =
    questionScreen(5, 1, "│ DESEJA SALVAR      │", "│ O JOGO ?           │");

// The main menu as the save command leaves it, with the box erased.
std::string afterSave(std::string_view row21, std::string_view row22) {
  // Whole screens are compared, so remains of the question box fail a test just as a wrong message
  // does.
  return mainMenu(5).message(row21, row22).text();
}

// With no answer typed the run stops at the question: waits[0] is the main menu and waits[1] the
// question. No file may be created before the player has confirmed.
TEST_F(SaveLoadTest, SaveAsksOverTheMainMenuWithTheCursorOnSim) {
  choose(5, {});
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[1].screen, kSaveQuestionScreen);
  EXPECT_EQ(rig.cell(17, 52), (Cell{16, 15, 0}));
  EXPECT_EQ(rig.files.calls(Op::CreateTemporary), 0);
}

// The bytes after the tag hold level 1, exp 0, money 50 (0x32), weapon 2, armour 13, no shield, 16
// hit points, counts 5, 1 and 0, then 12.5 as the float 0x41480000, and bossDefeated 0. The play
// time keeps its fraction.
TEST_F(SaveLoadTest, ANewGameSavedAtTwelveAndAHalfSecondsWritesThese42BytesAndChangesNothing) {
  rig.clock.advance(12.5);
  const HeroState hero = rig.game.hero;
  // Kept to show that saving reads the session clock without restarting it; a changed start would
  // alter the play time of the next save.
  const float startTime = rig.game.sessionClock.startTime;
  save();
  const std::vector<std::uint8_t> expected = {
      'Z',  'A',  'R',  'K',  'O',  'V',  'E',  'N',  'V',  '1',  '.',  '0',  0x01, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x02, 0x00, 0x0D, 0x00, 0x00, 0x00,
      0x10, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x41, 0x00, 0x00};
  EXPECT_EQ(saveFile(), expected);
  // The save file alone remains, so the temporary file has become the save and was not left beside
  // it.
  EXPECT_EQ(fileNames(), std::vector<std::string>{kSaveFile});
  EXPECT_EQ(rig.files.openHandles(), 0);
  ASSERT_EQ(waits.size(), 4u);
  EXPECT_EQ(waits[2].screen, afterSave("│ JOGO SALVO EM      │", "│ ZARKOVEN.SAV       │"));
  EXPECT_EQ(waits[3].message, kNoMessage);
  EXPECT_EQ(rig.game.hero, hero);
  EXPECT_EQ(rig.game.sessionClock.startTime, startTime);
}

TEST_F(SaveLoadTest, YesNoCursorWrapsAndOtherKeysRedrawTheQuestion) {
  // The capture copies the hook already installed before the assignment replaces it; without that
  // copy the hook's own work would be lost. It runs before the mark is set, so the mark can show
  // only at a later wait, and only if the key between does not redraw the box.
  rig.keys.onRead = [this, keep = rig.keys.onRead](int read) {
    keep(read);
    // A mark left in the box while the question waits for the other key.
    if (read == 5) rig.game.console.screen().at(21, 45).code = '*';
  };
  choose(5, {keys::up, keys::down, keys::down, "x", keys::enter});
  std::vector<int> cursors;
  for (const auto& w : waits) cursors.push_back(w.yesNoCursor);
  // 0 is the main menu without a question, 1 is SIM and 2 is NAO. Up from SIM wraps to NAO, Down
  // wraps back to SIM and then moves to NAO, "x" leaves the cursor there, and Enter on NAO returns
  // to the menu.
  EXPECT_EQ(cursors, (std::vector<int>{0, 1, 2, 1, 2, 2, 0}));
  EXPECT_EQ(waits[5].screen,
            questionScreen(5, 2, "│ DESEJA SALVAR      │", "│ O JOGO ?           │"));
  EXPECT_EQ(rig.files.calls(Op::CreateTemporary), 0);
  EXPECT_TRUE(rig.files.files.empty());
}

TEST_F(SaveLoadTest, EscapeOrNaoLeaveTheFileAndTheGameAlone) {
  // Up reaches NAO by wrapping from SIM, and both Enter and Space confirm it.
  const std::vector<std::string> answers[] = {
      {keys::escape}, {keys::down, keys::enter}, {keys::up, keys::space}};
  for (const auto& answer : answers) {
    SaveLoadRig r;
    r.rig.files.files[kSaveFile] = std::vector<std::uint8_t>(100, 0xAB);
    const HeroState hero = r.rig.game.hero;
    r.choose(5, answer);
    EXPECT_EQ(r.saveFile(), std::vector<std::uint8_t>(100, 0xAB));
    EXPECT_EQ(r.rig.files.calls(Op::CreateTemporary), 0);
    EXPECT_EQ(r.rig.files.calls(Op::Open), 0);
    EXPECT_EQ(r.rig.game.hero, hero);
    // Two waits come before the first answer key, the menu and the question, and each answer key
    // leads to one more: Down and Enter make four.
    ASSERT_EQ(r.waits.size(), answer.size() + 2);
    EXPECT_EQ(r.waits.back().message, kNoMessage);
    EXPECT_EQ(r.waits.back().yesNoCursor, 0);
  }
}

// The first question is left with the cursor on NAO, so a remembered position would make the
// second Enter refuse the save. The waits start afresh with each choose, which is why waits[1]
// belongs to the second question.
TEST_F(SaveLoadTest, EverySaveStartsOnSim) {
  choose(5, {keys::down, keys::escape});
  choose(5, {keys::enter, keys::space});
  EXPECT_EQ(waits[1].yesNoCursor, 1);
  EXPECT_EQ(waits[2].message, kSavedMessage);
  EXPECT_EQ(saveFile().size(), 42u);
}

TEST_F(SaveLoadTest, ASaveReplacesTheWholeFileAndLeavesNoOtherFile) {
  putSave(std::vector<std::uint8_t>(100, 0xAB));
  save();
  // The size is asserted before the record is read, because the span below takes 42 bytes from the
  // pointer without checking that they exist.
  ASSERT_EQ(saveFile().size(), 42u);
  EXPECT_EQ(decodeSaveRecord(std::span<const std::uint8_t, 42>(saveFile().data(), 42)).level, 1);

  // A second save with other values shows that the hero is read anew each time.
  rig.game.hero.level = 2;
  rig.game.hero.money = 1234567;
  save();
  ASSERT_EQ(saveFile().size(), 42u);
  const SaveRecord second =
      decodeSaveRecord(std::span<const std::uint8_t, 42>(saveFile().data(), 42));
  EXPECT_EQ(second.level, 2);
  EXPECT_EQ(second.money, 1234567);
  EXPECT_EQ(fileNames(), std::vector<std::string>{kSaveFile});
  EXPECT_EQ(rig.files.openHandles(), 0);
}

TEST_F(SaveLoadTest, AFullDiskShowsBothErrorBoxesAndTheGameGoesOn) {
  putSave(earlierSave());
  // Full even for the write over the old file, as on a file system that
  // never writes in place.
  rig.files.failNext(Op::Write, ENOSPC, 2);
  saveFailing();
  ASSERT_EQ(waits.size(), 5u);
  // The failure takes two boxes, each with its own wait, so there are five waits where a
  // successful save has four.
  EXPECT_EQ(waits[2].screen, afterSave("│ OCORREU UM ERRO AO │", "│ SALVAR O JOGO      │"));
  EXPECT_EQ(waits[3].screen, afterSave("│ CODIGO DO ERRO:    │", "│ 61                 │"));
  EXPECT_EQ(waits[4].message, kNoMessage);
  EXPECT_EQ(saveFile(), earlierSave());

  // Both queued failures are spent, so the same game can save once the disk has room.
  save();
  EXPECT_EQ(waits[2].message, kSavedMessage);
  EXPECT_EQ(saveFile().size(), 42u);
  EXPECT_NE(saveFile(), earlierSave());
}

using Inject = std::function<void(MemoryFiles&)>;

// Builds the failure now but queues it only when called with a test's own files, so the table of
// cases can be made before any rig exists. The arguments are captured by value because the closure
// outlives this call.
Inject failing(Op op, int error, int times = 1) {
  return [op, error, times](MemoryFiles& files) { files.failNext(op, error, times); };
}

// The next write takes only this many bytes and reports no errno, so the save has to notice the
// short count itself.
Inject cutAt(std::size_t bytes) {
  return [bytes](MemoryFiles& files) { files.shortWriteNext(bytes); };
}

// Keeps copies of both functions, so one failure can be shared by many cases.
Inject both(const Inject& first, const Inject& second) {
  return [first, second](MemoryFiles& files) {
    first(files);
    second(files);
  };
}

TEST(SaveErrors, EachFailureShowsItsCodeAndKeepsThePreviousSave) {
  struct Case {
    const char* what;
    Inject inject;
    int code;
  };
  // The code depends on the step as well as the errno: EIO is 57 from open or rename but 25 from
  // write or sync, and EINVAL is 75 from open but 25 from write. Write errors here are queued once
  // and still fail the save, so EIO, EFBIG and EINVAL do not lead to a write in place.
  const Case cases[] = {
      {"open ENOSPC", failing(Op::Open, ENOSPC), 61},
      {"open EDQUOT", failing(Op::Open, EDQUOT), 61},
      {"open EMFILE", failing(Op::Open, EMFILE), 67},
      {"open ENFILE", failing(Op::Open, ENFILE), 67},
      {"open ENXIO", failing(Op::Open, ENXIO), 68},
      {"open ENODEV", failing(Op::Open, ENODEV), 68},
      {"open EACCES", failing(Op::Open, EACCES), 75},
      {"open EPERM", failing(Op::Open, EPERM), 75},
      {"open EROFS", failing(Op::Open, EROFS), 70},
      {"open ETXTBSY", failing(Op::Open, ETXTBSY), 70},
      {"open EBUSY", failing(Op::Open, EBUSY), 70},
      {"open held by another game", failing(Op::Open, EWOULDBLOCK), 70},
      {"open ENOMEDIUM", failing(Op::Open, ENOMEDIUM), 71},
      {"open EUCLEAN", failing(Op::Open, EUCLEAN), 72},
      {"open EIO", failing(Op::Open, EIO), 57},
      {"open ENOENT", failing(Op::Open, ENOENT), 76},
      {"open ENOTDIR", failing(Op::Open, ENOTDIR), 76},
      {"open not a plain file", failing(Op::Open, EINVAL), 75},
      {"open ELOOP", failing(Op::Open, ELOOP), 75},
      {"write EIO", failing(Op::Write, EIO), 25},
      {"write EFBIG", failing(Op::Write, EFBIG), 61},
      {"write EINVAL", failing(Op::Write, EINVAL), 25},
      {"sync EIO", failing(Op::Sync, EIO), 25},
      {"sync EINVAL", failing(Op::Sync, EINVAL), 25},
      {"rename ENOSPC", failing(Op::Replace, ENOSPC), 61},
      {"rename ENOENT", failing(Op::Replace, ENOENT), 76},
      {"rename EISDIR", failing(Op::Replace, EISDIR), 75},
      {"rename EIO", failing(Op::Replace, EIO), 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveLoadRig r;
    r.putSave(earlierSave());
    r.rig.game.hero.money = 500;
    const HeroState hero = r.rig.game.hero;
    const float startTime = r.rig.game.sessionClock.startTime;
    // Queued after the earlier save is stored and just before the command, so that the save meets
    // the failure.
    c.inject(r.rig.files);
    r.saveFailing();
    EXPECT_EQ(r.messages(), (std::vector<std::string>{kNoMessage, kSaveQuestion, kSaveFailed,
                                                      codeMessage(c.code), kNoMessage}));
    EXPECT_EQ(r.waits.back().yesNoCursor, 0);
    EXPECT_EQ(r.saveFile(), earlierSave());
    EXPECT_EQ(r.fileNames(), std::vector<std::string>{kSaveFile});
    EXPECT_EQ(r.rig.files.openHandles(), 0);
    EXPECT_EQ(r.rig.game.hero, hero);
    EXPECT_EQ(r.rig.game.sessionClock.startTime, startTime);

    // The failure is spent, so this save must succeed and store the 500 that the failed one did
    // not.
    r.save();
    EXPECT_EQ(r.messages()[2], kSavedMessage);
    ASSERT_EQ(r.saveFile().size(), 42u);
    EXPECT_EQ(recordIn(r.saveFile()).money, 500);
    EXPECT_EQ(r.rig.files.openHandles(), 0);
  }
}

// Where no new file can be made or filled, the record goes over the old one,
// which is then cut to 42 bytes: a full disk, no free inode or a directory the
// player may not write still take a save.
TEST(SaveErrors, WithoutRoomForANewFileTheSaveIsWrittenInPlace) {
  struct Case {
    const char* what;
    Inject inject;
  };
  // Each failure is queued once, so the write in place that follows succeeds. ENOSPC, EDQUOT and a
  // short write count as lack of room even after the new file exists; 20 of 42 bytes is such a
  // short write.
  const Case cases[] = {
      {"no inode", failing(Op::CreateTemporary, ENOSPC)},
      {"no quota", failing(Op::CreateTemporary, EDQUOT)},
      {"directory not writable", failing(Op::CreateTemporary, EACCES)},
      {"owner cannot be kept", failing(Op::CreateTemporary, EPERM)},
      {"other names of the save", failing(Op::CreateTemporary, EMLINK)},
      {"read-only directory", failing(Op::CreateTemporary, EROFS)},
      {"too many files", failing(Op::CreateTemporary, EMFILE)},
      {"disk full for the new file", failing(Op::Write, ENOSPC)},
      {"quota full for the new file", failing(Op::Write, EDQUOT)},
      {"new file cut short", cutAt(20)},
      {"new file not flushed for space", failing(Op::Sync, ENOSPC)},
  };
  // An empty file must grow, one of 42 bytes keeps its size, and one of 100 must lose its last 58
  // bytes.
  for (const std::size_t oldSize : {std::size_t{0}, std::size_t{42}, std::size_t{100}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", old file of " + std::to_string(oldSize));
      SaveLoadRig r;
      putEarlierSave(r, oldSize);
      c.inject(r.rig.files);
      r.save();
      expectSavedAlone(r);
    }
  }
}

TEST(SaveErrors, AFailedWriteInPlaceShowsItsCode) {
  struct Case {
    const char* what;
    Inject inject;
    int code;
  };
  // Refusing the new file sends the save to the old one, so the second failure of each case hits
  // the write in place.
  const Inject noNewFile = failing(Op::CreateTemporary, EACCES);
  // A short write counts as a full disk, code 61, even with 41 of 42 bytes written. A failed close
  // also fails the save here, since the record has no other copy on disk.
  const Case cases[] = {
      {"write EIO", both(noNewFile, failing(Op::Write, EIO)), 25},
      {"write ENOSPC", both(noNewFile, failing(Op::Write, ENOSPC)), 61},
      {"write cut to 41", both(noNewFile, cutAt(41)), 61},
      {"write cut to 0", both(noNewFile, cutAt(0)), 61},
      {"write EFBIG", both(noNewFile, failing(Op::Write, EFBIG)), 61},
      {"sync EIO", both(noNewFile, failing(Op::Sync, EIO)), 25},
      {"close EIO", both(noNewFile, failing(Op::Close, EIO)), 25},
      {"close EDQUOT", both(noNewFile, failing(Op::Close, EDQUOT)), 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveLoadRig r;
    r.putSave(earlierSave());
    const HeroState hero = r.rig.game.hero;
    c.inject(r.rig.files);
    r.saveFailing();
    EXPECT_EQ(r.messages(), (std::vector<std::string>{kNoMessage, kSaveQuestion, kSaveFailed,
                                                      codeMessage(c.code), kNoMessage}));
    // The old contents are not compared, unlike in the tests with a new file, because a write in
    // place may already have replaced part of them.
    EXPECT_EQ(r.fileNames(), std::vector<std::string>{kSaveFile});
    EXPECT_EQ(r.rig.files.openHandles(), 0);
    EXPECT_EQ(r.rig.game.hero, hero);

    r.save();
    EXPECT_EQ(r.messages()[2], kSavedMessage);
    EXPECT_EQ(r.saveFile().size(), 42u);
  }
}

// After the rename the new save is in place; what fails from there on is no
// failed save.
TEST(SaveErrors, FailuresAfterTheRenameStillSaveTheGame) {
  // The same close error that fails a write in place is ignored here, even when it happens twice.
  for (const Inject& inject : {failing(Op::SyncDirectory, EIO), failing(Op::SyncDirectory, EACCES),
                               failing(Op::Close, EIO, 2)}) {
    SaveLoadRig r;
    r.putSave(earlierSave());
    r.rig.game.hero.money = 500;
    inject(r.rig.files);
    r.save();
    expectSavedAlone(r);
  }
}

// Temporary files of earlier saves that no game holds any more go; one that
// another game is still writing, and every other file, stay.
TEST_F(SaveLoadTest, ASaveRemovesTheLeftoversOfKilledSavesOnly) {
  putSave(earlierSave());
  // A leftover is the save's name, a dot and exactly six letters or digits. "bak" is too short,
  // "1234567" too long, and the OTHER.SAV file belongs to a different name; held01 fits but is
  // held elsewhere.
  rig.files.files["ZARKOVEN.SAV.Ab3dE9"] = {1, 2};
  rig.files.files["ZARKOVEN.SAV.000007"] = {};
  rig.files.files["ZARKOVEN.SAV.held01"] = {3};
  rig.files.heldElsewhere.insert("ZARKOVEN.SAV.held01");
  rig.files.files["ZARKOVEN.SAV.bak"] = {4};
  rig.files.files["ZARKOVEN.SAV.1234567"] = {5};
  rig.files.files["OTHER.SAV.Ab3dE9"] = {6};
  save();
  EXPECT_EQ(messages()[2], kSavedMessage);
  EXPECT_EQ(fileNames(),
            (std::vector<std::string>{"OTHER.SAV.Ab3dE9", kSaveFile, "ZARKOVEN.SAV.1234567",
                                      "ZARKOVEN.SAV.bak", "ZARKOVEN.SAV.held01"}));

  // Clearing up is optional: when it fails, the save still counts as done.
  rig.files.failNext(Op::RemoveLeftovers, EACCES);
  save();
  EXPECT_EQ(messages()[2], kSavedMessage);
}

TEST_F(SaveLoadTest, ANewFileThatCannotBeRemovedIsALeftoverForTheNextSave) {
  putSave(earlierSave());
  // The write fails and so does the removal of the new file. The player sees 25 for the write, and
  // the new file stays behind under its temporary name.
  rig.files.failNext(Op::Write, EIO);
  rig.files.failNext(Op::Discard, EIO);
  saveFailing();
  EXPECT_EQ(messages()[3], codeMessage(25));
  EXPECT_EQ(saveFile(), earlierSave());
  EXPECT_EQ(fileNames(), (std::vector<std::string>{kSaveFile, "ZARKOVEN.SAV.000001"}));
  EXPECT_EQ(rig.files.openHandles(), 0);

  // This save has to go in place, yet the leftover still disappears, so clearing up does not
  // depend on making a new file.
  rig.files.failNext(Op::CreateTemporary, ENOSPC);
  rig.files.failNext(Op::Discard, EIO);
  save();
  EXPECT_EQ(messages()[2], kSavedMessage);
  EXPECT_EQ(fileNames(), std::vector<std::string>{kSaveFile});
}

// The hold is found on opening the old save, before any new file is made, and gives the same code
// as EWOULDBLOCK from open.
TEST_F(SaveLoadTest, ASaveWhileAnotherProgramHoldsTheFileIsCodeSeventy) {
  putSave(earlierSave());
  rig.files.heldElsewhere.insert(kSaveFile);
  saveFailing();
  EXPECT_EQ(messages()[3], codeMessage(70));
  EXPECT_EQ(saveFile(), earlierSave());
  EXPECT_EQ(rig.files.calls(Op::CreateTemporary), 0);
}

}  // namespace
}  // namespace zarkoven::testing
