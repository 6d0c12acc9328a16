#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "save_load_rig.h"

namespace zarkoven::testing {
namespace {

using Op = MemoryFiles::Op;

const std::string kSaveQuestionScreen = R"(┌──────────┐
│  STATUS  │
│          │
│  LUTAR   │
│          │
│  SHOP    │
│          │
│  ITEM    │
│          │
│► SALVAR  │
│          │
│  ABRIR   │
│          │
│  SAIR    │
└──────────┘
                                                  ┌──────┐
                                                  │► SIM │
                                                  │  NAO │
┌──────────┐                                      └──────┘
│   VYRA   │                ┌────────────────────┐
│          │                │ DESEJA SALVAR      │
│ HP    16 │                │ O JOGO ?           │
└──────────┘                └────────────────────┘
)";

// The main menu as the save command leaves it, with the box erased.
std::string afterSave(const std::string& row21, const std::string& row22) {
  return R"(┌──────────┐
│  STATUS  │
│          │
│  LUTAR   │
│          │
│  SHOP    │
│          │
│  ITEM    │
│          │
│► SALVAR  │
│          │
│  ABRIR   │
│          │
│  SAIR    │
└──────────┘



┌──────────┐
│   VYRA   │                ┌────────────────────┐
│          │                )" +
         row21 + "\n│ HP    16 │                " + row22 +
         "\n└──────────┘                └────────────────────┘\n";
}

// An earlier save of another hero, which a failed save must leave as it was.
std::vector<std::uint8_t> earlierSave() {
  HeroState hero{3, 120, 77, 4, 15, 22, 19, 3, 2, 1, 0};
  SaveRecord record = saveRecordOf(hero);
  record.playTime = 900.25f;
  const SaveBytes bytes = encodeSaveRecord(record);
  return {bytes.begin(), bytes.end()};
}

TEST_F(SaveLoadTest, SaveAsksOverTheMainMenuWithTheCursorOnSim) {
  choose(5, {});
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[1].screen, kSaveQuestionScreen);
  EXPECT_EQ(rig.cell(17, 52), (Cell{16, 15, 0}));
  EXPECT_EQ(rig.files.calls(Op::CreateTemporary), 0);
}

TEST_F(SaveLoadTest, ANewGameSavedAtTwelveAndAHalfSecondsIsTheExampleRecord) {
  rig.clock.advance(12.5);
  const HeroState hero = rig.game.hero;
  const float startTime = rig.game.sessionClock.startTime;
  save();
  const std::vector<std::uint8_t> expected = {
      'Z',  'A',  'R',  'K',  'O',  'V',  'E',  'N',  'V',  '1',  '.',  '0',  0x01, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x02, 0x00, 0x0D, 0x00, 0x00, 0x00,
      0x10, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x41, 0x00, 0x00};
  EXPECT_EQ(saveFile(), expected);
  EXPECT_EQ(fileNames(), std::vector<std::string>{kSaveFile});
  EXPECT_EQ(rig.files.openHandles(), 0);
  ASSERT_EQ(waits.size(), 4u);
  EXPECT_EQ(waits[2].screen, afterSave("│ JOGO SALVO EM      │", "│ ZARKOVEN.SAV       │"));
  EXPECT_EQ(waits[3].message, kNoMessage);
  EXPECT_EQ(rig.game.hero, hero);
  EXPECT_EQ(rig.game.sessionClock.startTime, startTime);
}

TEST_F(SaveLoadTest, YesNoCursorWrapsAndOtherKeysRedrawTheQuestion) {
  rig.keys.onRead = [this, keep = rig.keys.onRead](int read) {
    keep(read);
    // A mark left in the box while the question waits for the other key.
    if (read == 5) rig.game.console.screen().at(21, 45).code = '*';
  };
  choose(5, {keys::up, keys::down, keys::down, "x", keys::enter});
  std::vector<int> cursors;
  for (const auto& w : waits) cursors.push_back(w.yesNoCursor);
  EXPECT_EQ(cursors, (std::vector<int>{0, 1, 2, 1, 2, 2, 0}));
  std::string onNao = kSaveQuestionScreen;
  onNao.replace(onNao.find("│► SIM │"), std::string("│► SIM │").size(), "│  SIM │");
  onNao.replace(onNao.find("│  NAO │"), std::string("│  NAO │").size(), "│► NAO │");
  EXPECT_EQ(waits[5].screen, onNao);
  EXPECT_EQ(rig.files.calls(Op::CreateTemporary), 0);
  EXPECT_TRUE(rig.files.files.empty());
}

TEST_F(SaveLoadTest, EscapeOrNaoLeaveTheFileAndTheGameAlone) {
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
    ASSERT_EQ(r.waits.size(), answer.size() + 2);
    EXPECT_EQ(r.waits.back().message, kNoMessage);
    EXPECT_EQ(r.waits.back().yesNoCursor, 0);
  }
}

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
  ASSERT_EQ(saveFile().size(), 42u);
  EXPECT_EQ(decodeSaveRecord(std::span<const std::uint8_t, 42>(saveFile().data(), 42)).level, 1);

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
  rig.files.shortWriteNext(41);
  saveFailing();
  ASSERT_EQ(waits.size(), 5u);
  EXPECT_EQ(waits[2].screen, afterSave("│ OCORREU UM ERRO AO │", "│ SALVAR O JOGO      │"));
  EXPECT_EQ(waits[3].screen, afterSave("│ CODIGO DO ERRO:    │", "│ 61                 │"));
  EXPECT_EQ(waits[4].message, kNoMessage);
  EXPECT_EQ(saveFile(), earlierSave());

  save();
  EXPECT_EQ(waits[2].message, kSavedMessage);
  EXPECT_EQ(saveFile().size(), 42u);
  EXPECT_NE(saveFile(), earlierSave());
}

TEST(SaveErrors, EachFailureShowsItsCodeAndKeepsThePreviousSave) {
  struct Case {
    const char* what;
    std::function<void(MemoryFiles&)> inject;
    int code;
  };
  auto failing = [](Op op, int error) {
    return [op, error](MemoryFiles& files) { files.failNext(op, error); };
  };
  auto cutAt = [](std::size_t bytes) {
    return [bytes](MemoryFiles& files) { files.shortWriteNext(bytes); };
  };
  const Case cases[] = {
      {"create ENOSPC", failing(Op::CreateTemporary, ENOSPC), 61},
      {"create EDQUOT", failing(Op::CreateTemporary, EDQUOT), 61},
      {"create EMFILE", failing(Op::CreateTemporary, EMFILE), 67},
      {"create ENFILE", failing(Op::CreateTemporary, ENFILE), 67},
      {"create ENXIO", failing(Op::CreateTemporary, ENXIO), 68},
      {"create ENODEV", failing(Op::CreateTemporary, ENODEV), 68},
      {"create EACCES", failing(Op::CreateTemporary, EACCES), 70},
      {"create EPERM", failing(Op::CreateTemporary, EPERM), 70},
      {"create EROFS", failing(Op::CreateTemporary, EROFS), 70},
      {"create ENOMEDIUM", failing(Op::CreateTemporary, ENOMEDIUM), 71},
      {"create EUCLEAN", failing(Op::CreateTemporary, EUCLEAN), 72},
      {"create EIO", failing(Op::CreateTemporary, EIO), 57},
      {"create ENOENT", failing(Op::CreateTemporary, ENOENT), 76},
      {"create ENOTDIR", failing(Op::CreateTemporary, ENOTDIR), 76},
      {"create EEXIST", failing(Op::CreateTemporary, EEXIST), 75},
      {"create EBADF", failing(Op::CreateTemporary, EBADF), 75},
      {"write cut to 0", cutAt(0), 61},
      {"write cut to 41", cutAt(41), 61},
      {"write ENOSPC", failing(Op::Write, ENOSPC), 61},
      {"write EFBIG", failing(Op::Write, EFBIG), 61},
      {"write EIO", failing(Op::Write, EIO), 57},
      {"write EINVAL", failing(Op::Write, EINVAL), 25},
      {"sync EIO", failing(Op::Sync, EIO), 57},
      {"sync ENOSPC", failing(Op::Sync, ENOSPC), 61},
      {"sync EINVAL", failing(Op::Sync, EINVAL), 25},
      {"close EDQUOT", failing(Op::Close, EDQUOT), 61},
      {"close EIO", failing(Op::Close, EIO), 57},
      {"rename EACCES", failing(Op::Rename, EACCES), 70},
      {"rename EBUSY", failing(Op::Rename, EBUSY), 70},
      {"rename ENOSPC", failing(Op::Rename, ENOSPC), 61},
      {"rename ENOENT", failing(Op::Rename, ENOENT), 76},
      {"rename EISDIR", failing(Op::Rename, EISDIR), 75},
      {"rename EXDEV", failing(Op::Rename, EXDEV), 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveLoadRig r;
    r.putSave(earlierSave());
    r.rig.game.hero.money = 500;
    const HeroState hero = r.rig.game.hero;
    const float startTime = r.rig.game.sessionClock.startTime;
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

    r.save();
    EXPECT_EQ(r.messages()[2], kSavedMessage);
    ASSERT_EQ(r.saveFile().size(), 42u);
    EXPECT_EQ(decodeSaveRecord(std::span<const std::uint8_t, 42>(r.saveFile().data(), 42)).money,
              500);
  }
}

TEST_F(SaveLoadTest, AFailingCleanupStillShowsTheFirstFailure) {
  putSave(earlierSave());
  rig.files.failNext(Op::Write, EIO);
  rig.files.failNext(Op::Remove, EACCES);
  saveFailing();
  EXPECT_EQ(messages()[3], codeMessage(57));
  EXPECT_EQ(saveFile(), earlierSave());
  EXPECT_EQ(rig.files.openHandles(), 0);
}

TEST_F(SaveLoadTest, AFailedDirectorySyncIsToldThoughTheNewSaveIsInPlace) {
  putSave(earlierSave());
  rig.files.failNext(Op::SyncDirectory, EIO);
  saveFailing();
  EXPECT_EQ(messages()[3], codeMessage(57));
  ASSERT_EQ(saveFile().size(), 42u);
  EXPECT_EQ(decodeSaveRecord(std::span<const std::uint8_t, 42>(saveFile().data(), 42)).level, 1);
  EXPECT_EQ(fileNames(), std::vector<std::string>{kSaveFile});
  EXPECT_EQ(rig.files.openHandles(), 0);
}

}  // namespace
}  // namespace zarkoven::testing
