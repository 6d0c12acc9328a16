// SPDX-License-Identifier: GPL-2.0-or-later
// Where no new file can take the save's place, the record goes over the save
// itself, which is cut to 42 bytes only when it is longer.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "save_load_rig.h"

namespace zarkoven::testing {
namespace {

using Op = MemoryFiles::Op;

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

// A file system that cannot cut files (FAT under FUSE refuses ftruncate()
// whatever the length) still takes a save over a file of 42 bytes or fewer.
TEST(SaveInPlace, OnlyAFileLongerThanTheRecordIsCut) {
  for (std::size_t oldSize : {0, 1, 41, 42, 43, 100}) {
    SCOPED_TRACE(oldSize);
    SaveLoadRig r;
    putEarlierSave(r, oldSize);
    r.rig.files.failNext(Op::CreateTemporary, EACCES);
    r.save();
    expectSavedAlone(r);
    EXPECT_EQ(r.rig.files.calls(Op::Truncate), oldSize > 42 ? 1 : 0);
  }
}

TEST(SaveInPlace, ALongerFileThatCannotBeCutShowsTheCode) {
  struct Case {
    const char* what;
    Op noNewFile;
    int error;
  };
  for (const Case& c : {Case{"no new file", Op::CreateTemporary, EACCES},
                        Case{"new file short of space", Op::Sync, ENOSPC},
                        Case{"no rename over it", Op::Replace, EBUSY}}) {
    SCOPED_TRACE(c.what);
    SaveLoadRig r;
    putEarlierSave(r, 100);
    r.rig.files.failNext(c.noNewFile, c.error);
    r.rig.files.failNext(Op::Truncate, EIO);
    r.saveFailing();
    EXPECT_EQ(r.messages(), (std::vector<std::string>{kNoMessage, kSaveQuestion, kSaveFailed,
                                                      codeMessage(25), kNoMessage}));
    EXPECT_EQ(r.fileNames(), std::vector<std::string>{kSaveFile});
    EXPECT_EQ(r.rig.files.openHandles(), 0);

    r.save();
    expectSavedAlone(r);
  }
}

}  // namespace
}  // namespace zarkoven::testing
