// SPDX-License-Identifier: GPL-2.0-or-later
// Every call of the file access that a signal can interrupt is repeated: on a
// FUSE or network file system fsync(), stat() and the rest can fail with EINTR
// when a signal arrives (a resize, a timer), and a save must not fail for it;
// nor must a sound recording or a trace written there.
//
// The calls are interposed here: the test program's own definitions take the
// place of the C library's for the code under test. While one is armed, every
// other call of it fails with EINTR before it reaches the system; otherwise
// each passes straight through.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "file_helpers.h"
#include "platform/audio/wav_speaker.h"
#include "platform/system/posix_files.h"
#include "platform/system/trace.h"
#include "support/doubles.h"

namespace {

std::atomic<const char*> armed{nullptr};
std::atomic<int> interrupted{0};
std::atomic<bool> failNext{true};

bool interruptNow(const char* name) {
  const char* which = armed.load();
  if (which == nullptr || std::strcmp(which, name) != 0) return false;
  if (!failNext.exchange(!failNext.load())) return false;
  ++interrupted;
  errno = EINTR;
  return true;
}

template <typename Function>
Function* real(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

#define INTERRUPTIBLE(ret, name, params, args, failed) \
  extern "C" ret name params {                         \
    if (interruptNow(#name)) return failed;            \
    static auto* original = real<ret params>(#name);   \
    return original args;                              \
  }

INTERRUPTIBLE(int, fsync, (int fd), (fd), -1)
INTERRUPTIBLE(int, ftruncate, (int fd, off_t length), (fd, length), -1)
INTERRUPTIBLE(int, flock, (int fd, int operation), (fd, operation), -1)
INTERRUPTIBLE(int, fstat, (int fd, struct stat* info), (fd, info), -1)
INTERRUPTIBLE(int, fstatat, (int dir, const char* name, struct stat* info, int flags),
              (dir, name, info, flags), -1)
INTERRUPTIBLE(int, fchmod, (int fd, mode_t mode), (fd, mode), -1)
INTERRUPTIBLE(int, rename, (const char* from, const char* to), (from, to), -1)
INTERRUPTIBLE(int, unlink, (const char* name), (name), -1)
INTERRUPTIBLE(int, unlinkat, (int dir, const char* name, int flags), (dir, name, flags), -1)
INTERRUPTIBLE(char*, realpath, (const char* name, char* resolved), (name, resolved), nullptr)
INTERRUPTIBLE(ssize_t, pread, (int fd, void* data, size_t size, off_t at), (fd, data, size, at), -1)
INTERRUPTIBLE(ssize_t, pwrite, (int fd, const void* data, size_t size, off_t at),
              (fd, data, size, at), -1)
INTERRUPTIBLE(ssize_t, write, (int fd, const void* data, size_t size), (fd, data, size), -1)

// open() and openat() take their mode only with O_CREAT.
mode_t modeOf(int flags, va_list& rest) {
  return (flags & O_CREAT) ? static_cast<mode_t>(va_arg(rest, unsigned)) : 0;
}

extern "C" int open(const char* name, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = modeOf(flags, rest);
  va_end(rest);
  if (interruptNow("open")) return -1;
  static auto* original = real<int(const char*, int, ...)>("open");
  return original(name, flags, mode);
}

extern "C" int openat(int dir, const char* name, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = modeOf(flags, rest);
  va_end(rest);
  if (interruptNow("openat")) return -1;
  static auto* original = real<int(int, const char*, int, ...)>("openat");
  return original(dir, name, flags, mode);
}

namespace zarkoven::testing {
namespace {

class InterruptedCalls : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = makeScratchDirectory("zarkoven_interrupted");
    ASSERT_NE(getcwd(home_, sizeof home_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    armed = nullptr;
    ASSERT_EQ(chdir(home_), 0);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  std::string dir_;
  char home_[4096]{};
};

// A save as the game makes it, through a symbolic link, with a leftover of a
// killed save beside it and a temporary file that is thrown away: every call
// succeeds although every other system call of one kind is interrupted.
TEST_P(InterruptedCalls, ASaveSucceedsAlthoughTheCallIsInterrupted) {
  mkdir("saves", 0755);
  createFile("saves/game.sav", Bytes(100, 7));
  chmod("saves/game.sav", 0644);
  createFile("saves/" + temporaryNamed("Kill01"), {1});
  ASSERT_EQ(symlink("saves/game.sav", "ZARKOVEN.SAV"), 0);
  const Bytes record(42, 9);

  PosixFiles files;
  FileAccess::Handle save = -1;
  FileAccess::Handle temporary = -1;
  FileAccess::Handle unused = -1;
  std::int64_t length = 0;
  std::size_t done = 0;
  interrupted = 0;
  failNext = true;
  armed = GetParam();
  EXPECT_EQ(files.open("ZARKOVEN.SAV", FileAccess::Use::Save, save), 0);
  EXPECT_EQ(files.removeLeftovers(save, "ZARKOVEN.SAV"), 0);
  EXPECT_EQ(files.length(save, length), 0);
  EXPECT_EQ(length, 100);
  Bytes before(100);
  EXPECT_EQ(files.read(save, before, done), 0);
  EXPECT_EQ(before, Bytes(100, 7));
  EXPECT_EQ(files.truncate(save, 90), 0);
  EXPECT_EQ(files.createTemporary(save, "ZARKOVEN.SAV", unused), 0);
  EXPECT_EQ(files.discard(unused), 0);
  EXPECT_EQ(files.createTemporary(save, "ZARKOVEN.SAV", temporary), 0);
  EXPECT_EQ(files.write(temporary, record, done), 0);
  EXPECT_EQ(files.sync(temporary), 0);
  EXPECT_EQ(files.replace(temporary, save), 0);
  EXPECT_EQ(files.syncDirectory(save), 0);
  EXPECT_EQ(files.close(temporary), 0);
  EXPECT_EQ(files.close(save), 0);
  armed = nullptr;

  EXPECT_GT(interrupted.load(), 0) << "the call was never made";
  EXPECT_EQ(fileContent("saves/game.sav"), record);
  EXPECT_EQ(namesIn("saves"), std::vector<std::string>{"game.sav"});
  struct stat info{};
  ASSERT_EQ(lstat("saves/game.sav", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

INSTANTIATE_TEST_SUITE_P(EachCall, InterruptedCalls,
                         ::testing::Values("open", "openat", "flock", "fstat", "fstatat",
                                           "realpath", "ftruncate", "fchmod", "fsync", "rename",
                                           "unlink", "unlinkat", "pread", "pwrite"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(InterruptedCalls, ARecordingAndATraceGoOnThroughInterruptedWrites) {
  VirtualTime time(5000);
  Timeline timeline(time);
  interrupted = 0;
  failNext = true;
  armed = "pwrite";
  {
    auto speaker = WavSpeaker::create(timeline, "sound.wav");
    ASSERT_NE(speaker, nullptr);
    const Tone tone{441, 0.01};
    speaker->play(std::span(&tone, 1), {});
    EXPECT_EQ(speaker->problem(), "");
  }
  EXPECT_GT(interrupted.load(), 0);
  // The header and the 441 samples of the tone.
  EXPECT_EQ(fileContent("sound.wav").size(), 44u + 2 * 441);

  std::string error;
  auto log = trace::Log::open("trace.log", time, error);
  ASSERT_NE(log, nullptr) << error;
  interrupted = 0;
  armed = "write";
  log->write("key 0d");
  armed = nullptr;
  EXPECT_GT(interrupted.load(), 0);
  EXPECT_EQ(log->problem(), "");
  const Bytes line = fileContent("trace.log");
  EXPECT_EQ(std::string(line.begin(), line.end()), "    0.0000 key 0d\n");
}

}  // namespace
}  // namespace zarkoven::testing
