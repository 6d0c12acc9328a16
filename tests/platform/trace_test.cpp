// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/system/trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

  for (const std::string start : {"line ", "key 20", "key 00 50", "tone ", "wait "}) {
    EXPECT_TRUE(hasEventStartingWith(start)) << start;
  }
  // The main menu as the player saw it: every row the first time, then only
  // the rows a cursor move changed.
  int menus = 0;
  for (const auto& event : events()) {
    if (event.find("STATUS") != std::string::npos) ++menus;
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

}  // namespace
}  // namespace zarkoven
