// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/system/trace.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/flow.h"
#include "file_helpers.h"
#include "support/doubles.h"
#include "support/rig.h"

namespace zarkoven {
namespace {

using testing::fileContent;
using testing::MemoryFiles;

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing::makeScratchDirectory("zarkoven_trace"); }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::vector<std::string> lines() const {
    const auto bytes = fileContent(path());
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
  // The events without their time stamps.
  std::vector<std::string> events() const {
    std::vector<std::string> result;
    for (const auto& line : lines()) result.push_back(line.substr(11));
    return result;
  }
  bool hasEventStartingWith(const std::string& start) const {
    for (const auto& event : events()) {
      if (event.rfind(start, 0) == 0) return true;
    }
    return false;
  }
  std::string path() const { return dir_ + "/trace.log"; }

  testing::VirtualTime time_;
  std::string dir_;
};

// Runs the program on the doubles, traced, until the key script runs out.
void runTraced(trace::Log& log, testing::Rig& rig, const std::vector<std::string>& arguments) {
  trace::Platform traced(rig.frontEnd, rig.speaker, rig.files, rig.clock, rig.random, log);
  Game game(traced.platform());
  try {
    runProgram(game, arguments);
  } catch (const testing::ScriptExhausted&) {
  }
}

TEST_F(TraceTest, ASessionIsTracedKeyByKeyWithTheScreensSoundsAndWaits) {
  std::string error;
  auto log = trace::Log::open(path(), time_, error);
  ASSERT_TRUE(log) << error;
  testing::Rig withSound;
  withSound.keys.type({" ", keys::down});
  runTraced(*log, withSound, {"-nointro"});
  // Without sound a battle's animations are quiet waits on the timeline.
  testing::Rig quiet;
  quiet.keys.type({" ", keys::down, keys::enter, keys::enter});
  runTraced(*log, quiet, {"-nointro", "-nosound"});

  for (const std::string start :
       {"line ", "key 20", "key 00 50", "tone ", "wait ", "say STATUS, 1 de 7", "say after "}) {
    EXPECT_TRUE(hasEventStartingWith(start)) << start;
  }
  // The main menu as the player saw it: every row the first time, then only
  // the rows a cursor move changed.
  int menus = 0;
  for (const auto& event : events()) {
    if (event.find("STATUS") != std::string::npos && !event.starts_with("say")) ++menus;
  }
  EXPECT_EQ(menus, 4);
  for (const auto& line : lines()) {
    EXPECT_EQ(line.substr(0, 11).find_first_not_of(" 0123456789."), std::string::npos) << line;
  }
}

TEST_F(TraceTest, FileCallsAreTracedWithTheirResults) {
  std::string error;
  auto log = trace::Log::open(path(), time_, error);
  ASSERT_TRUE(log) << error;
  MemoryFiles memory;
  trace::Files files(memory, *log);
  FileAccess::Handle handle = -1;
  ASSERT_EQ(files.open("ZARKOVEN.SAV", FileAccess::Use::Save, handle), 0);
  const std::vector<std::uint8_t> record(42, 1);
  std::size_t done = 0;
  memory.failNext(MemoryFiles::Op::Write, ENOSPC);
  EXPECT_EQ(files.write(handle, record, done), ENOSPC);
  time_.now += 1.5;
  EXPECT_EQ(files.close(handle), 0);

  const auto all = lines();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], "    0.0000 file open ZARKOVEN.SAV for save (handle 3) -> 0");
  EXPECT_EQ(all[1], "    0.0000 file write 3: 0 of 42 bytes -> ENOSPC");
  EXPECT_EQ(all[2], "    1.5000 file close 3 -> 0");
}

TEST_F(TraceTest, ATraceThatIsNoPlainFileIsRefusedAtOnce) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& bad : {fifo, dir_, dir_ + "/missing/trace.log"}) {
    std::string error;
    EXPECT_FALSE(trace::Log::open(bad, time_, error)) << bad;
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
  // A name is shown as a value is: one line, whatever it holds.
  std::string error;
  EXPECT_FALSE(trace::Log::open(dir_ + "/new\nline/trace.log", time_, error));
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_NE(error.find(dir_ + "/new\\x0Aline/trace.log: "), std::string::npos) << error;
}

// A trace that the disk stops taking: each line in it is whole, the game is
// told why in one line for its end, and nothing more is written.
class FullTraceTest : public TraceTest {
 protected:
  // Writes lines into the trace in a child process, after `limit` ran there,
  // until the trace has stopped and for a few lines more. Sets problem_ to
  // what the trace says then, and checks the trace as the child sees it.
  void writeUntilItStops(const std::function<void()>& limit) {
    const testing::ChildOutput child = testing::inChildProcess([&](int out) {
      alarm(10);
      signal(SIGXFSZ, SIG_IGN);
      limit();
      std::string error;
      auto log = trace::Log::open(path(), time_, error);
      if (!log) _exit(2);
      const std::string event(50, 'e');
      for (int i = 0; i < 10000 && log->problem().empty(); ++i) log->write(event);
      for (int i = 0; i < 3; ++i) log->write("after the stop");
      const auto bytes = fileContent(path());
      const std::string text = log->problem() + '\0' + std::string(bytes.begin(), bytes.end());
      _exit(::write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 3);
    });
    ASSERT_TRUE(child.finished);
    const std::size_t end = child.text.find('\0');
    ASSERT_NE(end, std::string::npos);
    problem_ = child.text.substr(0, end);
    const std::string trace = child.text.substr(end + 1);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), '\n') << "the last line is cut";
    traceBytes_ = trace.size();
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
      EXPECT_EQ(line.size(), 61u) << line;
      EXPECT_EQ(line.find("after the stop"), std::string::npos);
    }
  }
  std::size_t traceBytes_ = 0;
  std::string problem_;
};

TEST_F(FullTraceTest, AFileSizeLimitStopsTheTraceAtItsLastWholeLine) {
  writeUntilItStops([] {
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_LE(traceBytes_, 1000u);
  EXPECT_EQ(problem_, "o registro ZARKOVEN_LOG em " + path() +
                          " parou (o limite de tamanho de arquivo foi atingido); o jogo seguiu "
                          "sem ele.");
}

// A file system of one page, mounted over the trace's directory in a mount
// namespace of the child's own: the disk really fills.
TEST_F(FullTraceTest, AFullDiskStopsTheTraceAtItsLastWholeLine) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  writeUntilItStops([this] {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("zarkoven", dir_.c_str(), "tmpfs", 0, "size=4k") != 0) {
      _exit(4);
    }
  });
  EXPECT_EQ(problem_, "o registro ZARKOVEN_LOG em " + path() +
                          " parou (o disco está cheio); o jogo seguiu sem ele.");
}

}  // namespace
}  // namespace zarkoven
