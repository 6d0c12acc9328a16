// SPDX-License-Identifier: GPL-2.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "file_helpers.h"
#include "platform/system/posix_files.h"

namespace zarkoven {
namespace {

using testing::Bytes;
using testing::createFile;
using testing::fileContent;
using testing::namesIn;
using testing::temporaryNamed;

// Each test runs in a fresh directory of its own, as the game runs in the
// player's current directory.
class FilesTest : public ::testing::Test {
 protected:
  // The tests use relative names, so each one works inside its own directory. The old working
  // directory is saved before the change, because TearDown needs it to get back, and a failed step
  // ends the test before its body runs.
  void SetUp() override {
    dir_ = testing::makeScratchDirectory("zarkoven_files");
    ASSERT_NE(getcwd(home_, sizeof home_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  // The working directory belongs to the whole process, so it is put back before the scratch
  // directory is removed. The path in dir_ is absolute and still holds after the change.
  void TearDown() override {
    ASSERT_EQ(chdir(home_), 0);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  static bool exists(const std::string& name) {
    // lstat looks at the name itself, so a symbolic link counts as existing even when its target
    // is gone.
    struct stat info{};
    return lstat(name.c_str(), &info) == 0;
  }
  // Bytes that count up from `start`, wrapping from 255 to 0: pattern(42, 200) is 200 to 241.
  // Different starts let a test tell old content from new.
  static Bytes pattern(std::size_t size, std::uint8_t start) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(start + i);
    return bytes;
  }

  PosixFiles files_;
  std::string dir_;
  // A longer path makes getcwd fail, which SetUp reports.
  char home_[4096]{};
};

TEST_F(FilesTest, OpenCreatesAnEmptyFile) {
  FileAccess::Handle handle = -1;
  ASSERT_EQ(files_.open("ZARKOVEN.SAV", FileAccess::Use::Save, handle), 0);
  std::int64_t length = -1;
  EXPECT_EQ(files_.length(handle, length), 0);
  EXPECT_EQ(length, 0);
  Bytes buffer(42, 0xAA);
  // The 99, like the -1 in `length`, is a value the call must overwrite: a read that left its
  // count alone would not pass for one of 0 bytes.
  std::size_t done = 99;
  EXPECT_EQ(files_.read(handle, buffer, done), 0);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(files_.close(handle), 0);
  EXPECT_TRUE(exists("ZARKOVEN.SAV"));
  EXPECT_TRUE(fileContent("ZARKOVEN.SAV").empty());
}

TEST_F(FilesTest, WritingOverALongerFileKeepsItsTail) {
  const Bytes old = pattern(100, 1);
  createFile("ZARKOVEN.SAV", old);
  FileAccess::Handle handle = -1;
  ASSERT_EQ(files_.open("ZARKOVEN.SAV", FileAccess::Use::Save, handle), 0);
  std::int64_t length = -1;
  EXPECT_EQ(files_.length(handle, length), 0);
  EXPECT_EQ(length, 100);

  const Bytes record = pattern(42, 200);
  std::size_t done = 0;
  EXPECT_EQ(files_.write(handle, record, done), 0);
  EXPECT_EQ(done, 42u);
  EXPECT_EQ(files_.sync(handle), 0);
  EXPECT_EQ(files_.length(handle, length), 0);
  EXPECT_EQ(length, 100);

  // The record covers the first 42 bytes, and the other 58 stay: 200 to 241, then 43 to 100 from
  // the old file.
  Bytes expected = record;
  expected.insert(expected.end(), old.begin() + 42, old.end());
  // Larger than the file, so the read has to stop at the end and tell so by its count. The unused
  // 50 bytes are cut off before the comparison.
  Bytes buffer(150);
  EXPECT_EQ(files_.read(handle, buffer, done), 0);
  EXPECT_EQ(done, 100u);
  buffer.resize(done);
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(files_.close(handle), 0);
  EXPECT_EQ(fileContent("ZARKOVEN.SAV"), expected);
}

TEST_F(FilesTest, ReadAndWriteAlwaysStartAtTheBeginning) {
  FileAccess::Handle handle = -1;
  ASSERT_EQ(files_.open("data", FileAccess::Use::Save, handle), 0);
  std::size_t done = 0;
  ASSERT_EQ(files_.write(handle, pattern(42, 0), done), 0);
  // If the position carried over from the first write, this one would land at 42 and the file
  // would be 84 bytes long.
  ASSERT_EQ(files_.write(handle, pattern(42, 100), done), 0);
  // A short read on purpose: were the next read to go on from byte 10, it would find only 32
  // bytes.
  Bytes first(10);
  ASSERT_EQ(files_.read(handle, first, done), 0);
  Bytes again(42);
  ASSERT_EQ(files_.read(handle, again, done), 0);
  EXPECT_EQ(done, 42u);
  EXPECT_EQ(again, pattern(42, 100));
  std::int64_t length = 0;
  EXPECT_EQ(files_.length(handle, length), 0);
  EXPECT_EQ(length, 42);
  EXPECT_EQ(files_.close(handle), 0);
}

TEST_F(FilesTest, ATemporaryFileBesideTheSaveTakesItsPlace) {
  createFile("ZARKOVEN.SAV", pattern(100, 7));
  // mkstemp would give a file 0600, so finding 0640 on the temporary file shows that the save's
  // mode was carried over.
  ASSERT_EQ(chmod("ZARKOVEN.SAV", 0640), 0);
  FileAccess::Handle save = -1;
  ASSERT_EQ(files_.open("ZARKOVEN.SAV", FileAccess::Use::Save, save), 0);
  FileAccess::Handle temporary = -1;
  ASSERT_EQ(files_.createTemporary(save, "ZARKOVEN.SAV", temporary), 0);
  const std::vector<std::string> names = namesIn(".");
  ASSERT_EQ(names.size(), 2u);
  // The save's name is the beginning of the temporary one, so it sorts first and the temporary
  // file is at index 1.
  const std::string& name = names[1];
  ASSERT_EQ(name.size(), temporaryNamed("XXXXXX").size());
  // With position 0 as its limit, rfind can match only at the start, which makes this a test for
  // the prefix.
  EXPECT_EQ(name.rfind(temporaryNamed(""), 0), 0u);
  struct stat info{};
  ASSERT_EQ(stat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_size, 0);

  // A second temporary file while the first still exists must get a name of its own, and
  // discarding it must leave the first in place.
  FileAccess::Handle other = -1;
  ASSERT_EQ(files_.createTemporary(save, "ZARKOVEN.SAV", other), 0);
  EXPECT_EQ(namesIn(".").size(), 3u);
  EXPECT_EQ(files_.discard(other), 0);
  EXPECT_EQ(namesIn("."), names);

  std::size_t done = 0;
  ASSERT_EQ(files_.write(temporary, pattern(42, 50), done), 0);
  // The content is synced before the file takes the save's name, and the directory after it, so
  // that a crash between the steps does not leave the name on unwritten data.
  EXPECT_EQ(files_.sync(temporary), 0);
  EXPECT_EQ(files_.replace(temporary, save), 0);
  EXPECT_EQ(files_.syncDirectory(save), 0);
  EXPECT_EQ(files_.close(temporary), 0);
  EXPECT_EQ(files_.close(save), 0);
  EXPECT_EQ(namesIn("."), std::vector<std::string>{"ZARKOVEN.SAV"});
  EXPECT_EQ(fileContent("ZARKOVEN.SAV"), pattern(42, 50));
  ASSERT_EQ(stat("ZARKOVEN.SAV", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FilesTest, ASaveWithOtherNamesGetsNoTemporaryFile) {
  createFile("ZARKOVEN.SAV", pattern(42, 7));
  ASSERT_EQ(link("ZARKOVEN.SAV", "backup"), 0);
  FileAccess::Handle save = -1;
  ASSERT_EQ(files_.open("ZARKOVEN.SAV", FileAccess::Use::Save, save), 0);
  FileAccess::Handle temporary = -1;
  // The save now has two links. A new file put in its place would take over one name and leave
  // "backup" on the old content, so the call refuses.
  EXPECT_EQ(files_.createTemporary(save, "ZARKOVEN.SAV", temporary), EMLINK);
  EXPECT_EQ(files_.close(save), 0);
  EXPECT_EQ(namesIn("."), (std::vector<std::string>{"ZARKOVEN.SAV", "backup"}));
}

TEST_F(FilesTest, TruncateCutsTheFile) {
  createFile("ZARKOVEN.SAV", pattern(100, 7));
  FileAccess::Handle save = -1;
  ASSERT_EQ(files_.open("ZARKOVEN.SAV", FileAccess::Use::Save, save), 0);
  EXPECT_EQ(files_.truncate(save, 42), 0);
  EXPECT_EQ(files_.close(save), 0);
  EXPECT_EQ(fileContent("ZARKOVEN.SAV"), pattern(42, 7));
}

TEST_F(FilesTest, FailuresComeBackAsErrno) {
  createFile("plain", pattern(3, 0));
  ASSERT_EQ(mkdir("folder", 0755), 0);
  // Opening a pipe for reading normally waits for a writer, and there is none here: the open must
  // come back with an error rather than hang.
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  ASSERT_EQ(symlink("pipe", "link"), 0);
  struct Case {
    const char* name;
    int error;
  };
  for (auto use : {FileAccess::Use::Load, FileAccess::Use::Save}) {
    for (const Case& c : {Case{"missing/ZARKOVEN.SAV", ENOENT}, Case{"plain/ZARKOVEN.SAV", ENOTDIR},
                          Case{"folder", EINVAL}, Case{"pipe", EINVAL}, Case{"link", EINVAL},
                          Case{"/dev/null", EINVAL}, Case{"", ENOENT}}) {
      FileAccess::Handle handle = -1;
      EXPECT_EQ(files_.open(c.name, use, handle), c.error) << c.name;
    }
  }
  EXPECT_EQ(fileContent("plain"), pattern(3, 0));

  // A descriptor number that is not open here, so every call gets EBADF from it.
  const FileAccess::Handle closed = 1000;
  std::int64_t length = 0;
  Bytes buffer(4);
  std::size_t done = 0;
  FileAccess::Handle handle = -1;
  EXPECT_EQ(files_.length(closed, length), EBADF);
  EXPECT_EQ(files_.read(closed, buffer, done), EBADF);
  EXPECT_EQ(files_.write(closed, buffer, done), EBADF);
  EXPECT_EQ(files_.truncate(closed, 0), EBADF);
  EXPECT_EQ(files_.sync(closed), EBADF);
  EXPECT_EQ(files_.close(closed), EBADF);
  EXPECT_EQ(files_.createTemporary(closed, "ZARKOVEN.SAV", handle), EBADF);
  EXPECT_EQ(files_.replace(closed, closed), EBADF);
  EXPECT_EQ(files_.discard(closed), EBADF);
}

// Loads share the file: two games may load it at once. A save holds it alone:
// no load meets it half written, and no other save.
TEST_F(FilesTest, LoadsShareTheFileAndASaveHoldsItAlone) {
  createFile("ZARKOVEN.SAV", pattern(42, 1));
  FileAccess::Handle first = -1;
  FileAccess::Handle second = -1;
  FileAccess::Handle refused = -1;
  ASSERT_EQ(files_.open("ZARKOVEN.SAV", FileAccess::Use::Load, first), 0);
  EXPECT_EQ(files_.open("ZARKOVEN.SAV", FileAccess::Use::Load, second), 0);
  // Refused at once, not made to wait. All handles here belong to one process, so the lock must go
  // with the open file: POSIX record locks belong to the process and would not conflict.
  EXPECT_EQ(files_.open("ZARKOVEN.SAV", FileAccess::Use::Save, refused), EWOULDBLOCK);
  EXPECT_EQ(files_.close(second), 0);
  EXPECT_EQ(files_.close(first), 0);
  FileAccess::Handle save = -1;
  ASSERT_EQ(files_.open("ZARKOVEN.SAV", FileAccess::Use::Save, save), 0);
  EXPECT_EQ(files_.open("ZARKOVEN.SAV", FileAccess::Use::Load, refused), EWOULDBLOCK);
  EXPECT_EQ(files_.open("ZARKOVEN.SAV", FileAccess::Use::Save, refused), EWOULDBLOCK);
  EXPECT_EQ(files_.close(save), 0);
}

TEST_F(FilesTest, AShortWriteIsToldByItsCount) {
  // A file size limit stops the write part of the way, as a full disk does.
  struct sigaction ignore{};
  struct sigaction previous{};
  // By default SIGXFSZ kills the process; ignored, it lets the write fail with EFBIG instead.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  // Only the soft limit is lowered, so it can be raised again without privileges.
  limited.rlim_cur = 30;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

  FileAccess::Handle handle = -1;
  // No ASSERT until the limit and the signal are restored: one that failed would return early and
  // leave both changed for the tests that follow. The results are kept and checked below, with -1
  // for a write never tried.
  const int opened = files_.open("ZARKOVEN.SAV", FileAccess::Use::Save, handle);
  std::size_t done = 0;
  const int written = opened == 0 ? files_.write(handle, pattern(42, 0), done) : -1;
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  ASSERT_EQ(opened, 0);
  // Both are reported: the error, and the 30 of 42 bytes that reached the file before it.
  EXPECT_EQ(written, EFBIG);
  EXPECT_EQ(done, 30u);
  EXPECT_EQ(files_.close(handle), 0);
  EXPECT_EQ(fileContent("ZARKOVEN.SAV"), pattern(30, 0));
}

}  // namespace
}  // namespace zarkoven
