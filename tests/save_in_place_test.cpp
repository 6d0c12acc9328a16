// Where no new file can take the save's place, the record goes over the save
// itself.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "save_load_rig.h"

namespace zarkoven::testing {
namespace {

using Op = MemoryFiles::Op;

constexpr float kSavedMoney = 500;

// Another hero's save, `size` bytes long, in place of the save.
void putEarlierSave(SaveLoadRig& r, std::size_t size) {
  const SaveBytes record = encodeSaveRecord(saveRecordOf({3, 120, 77, 4, 15, 22, 19, 3, 2, 1, 0}));
  std::vector<std::uint8_t> file(record.begin(), record.end());
  file.resize(size, 0xAB);
  r.putSave(file);
  r.rig.game.hero.money = kSavedMoney;
}

void expectSavedAlone(const SaveLoadRig& r) {
  EXPECT_EQ(r.messages().at(2), kSavedMessage);
  ASSERT_EQ(r.saveFile().size(), 42u);
  EXPECT_EQ(decodeSaveRecord(std::span<const std::uint8_t, 42>(r.saveFile().data(), 42)).money,
            kSavedMoney);
  EXPECT_EQ(r.fileNames(), std::vector<std::string>{kSaveFile});
  EXPECT_EQ(r.rig.files.openHandles(), 0);
}

// A save that is a mount point of its own (a file bound over it), one on
// another file system, or a file system that renames nothing over a file.
TEST(SaveInPlace, ASaveThatARenameCannotReplaceIsWrittenInPlace) {
  for (int error : {EBUSY, EXDEV, ENOSYS, EOPNOTSUPP, EPERM, EACCES}) {
    for (std::size_t oldSize : {0, 42, 100}) {
      SCOPED_TRACE(std::to_string(error) + ", old file of " + std::to_string(oldSize));
      SaveLoadRig r;
      putEarlierSave(r, oldSize);
      r.rig.files.failNext(Op::Replace, error);
      r.save();
      expectSavedAlone(r);
      EXPECT_EQ(r.rig.files.calls(Op::Replace), 1);
    }
  }
}

}  // namespace
}  // namespace zarkoven::testing
