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
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/flow.h"
#include "file_helpers.h"
#include "platform/system/write_problems.h"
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
  std::string path() const { return dir_ + "/" + name_; }

  testing::VirtualTime time_;
  std::string dir_;
  std::string name_ = "trace.log";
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

// The trace only writes down: the same keys at the same moments play the same
// session traced as untraced, screen by screen and tone by tone, with the same
// waits and the same save. Here a save (its message's wait drops a key typed
// ahead of it) and a battle with its tune.
TEST_F(TraceTest, ATracedSessionPlaysAsTheSameSessionUntraced) {
  std::string error;
  auto log = trace::Log::open(path(), time_, error);
  ASSERT_TRUE(log) << error;
  const auto play = [](testing::Rig& rig, trace::Log* traceLog) {
    rig.display.keepFrames = true;
    rig.keys.type({" ", keys::down, keys::down, keys::down, keys::down, keys::enter, keys::enter});
    rig.keys.pressAt(0, "x");
    rig.keys.type({keys::enter, keys::up, keys::up, keys::up, keys::enter, keys::enter});
    if (traceLog) {
      runTraced(*traceLog, rig, {"-nointro"});
    } else {
      rig.runProgram({"-nointro"});
    }
  };
  testing::Rig untraced;
  play(untraced, nullptr);
  testing::Rig traced;
  play(traced, log.get());

  ASSERT_EQ(traced.display.frames.size(), untraced.display.frames.size());
  for (std::size_t i = 0; i < untraced.display.frames.size(); ++i) {
    EXPECT_EQ(traced.display.frames[i].screen.toText(), untraced.display.frames[i].screen.toText())
        << "frame " << i;
    EXPECT_EQ(traced.display.frames[i].at, untraced.display.frames[i].at) << "frame " << i;
  }
  ASSERT_EQ(traced.speaker.sounds.size(), untraced.speaker.sounds.size());
  for (std::size_t i = 0; i < untraced.speaker.sounds.size(); ++i) {
    EXPECT_EQ(traced.speaker.sounds[i].source, untraced.speaker.sounds[i].source) << i;
    EXPECT_EQ(traced.speaker.sounds[i].startedAt, untraced.speaker.sounds[i].startedAt) << i;
  }
  EXPECT_EQ(traced.narrator.lines, untraced.narrator.lines);
  EXPECT_EQ(traced.clock.elapsed(), untraced.clock.elapsed());
  EXPECT_EQ(traced.files.files, untraced.files.files);
  EXPECT_FALSE(untraced.files.files["ZARKOVEN.SAV"].empty());
  EXPECT_TRUE(untraced.speaker.sounds.size() > 1) << "no battle tune";
  EXPECT_TRUE(hasEventStartingWith("file open ZARKOVEN.SAV for save"));
  EXPECT_TRUE(hasEventStartingWith("tune "));
}

// Each screen is written down by the rows that changed since the screen
// before (all of them when the number of columns changes), so that the trace
// shows what the player saw change.
TEST_F(TraceTest, EachScreenIsTracedByTheRowsItChanged) {
  std::string error;
  auto log = trace::Log::open(path(), time_, error);
  ASSERT_TRUE(log) << error;
  testing::Rig rig;
  trace::FrontEnd frontEnd(rig.frontEnd, *log);
  TextScreen screen;
  screen.at(3, 1).code = 'A';
  frontEnd.present(screen);
  frontEnd.present(screen);
  screen.at(3, 2).code = 'B';
  screen.at(5, 80).code = 'C';
  frontEnd.present(screen);
  TextScreen narrow(40);
  narrow.at(1, 1).code = 'D';
  frontEnd.present(narrow);
  EXPECT_EQ(rig.display.shown, narrow);

  std::string allRows = "screen 40 columns | 1: D";
  for (int row = 2; row <= TextScreen::kRows; ++row) allRows += " | " + std::to_string(row) + ": ";
  EXPECT_EQ(events(), (std::vector<std::string>{
                          "screen 80 columns | 3: A",
                          "screen 80 columns, unchanged",
                          "screen 80 columns | 3: AB | 5: " + std::string(79, ' ') + "C",
                          allRows,
                      }));
}

// The clock's answers are the clock's own: the time to the timeline's end,
// and the end starting from the present once the player has pressed a key;
// and its waits are spent in the traced front end, which passes them on.
TEST_F(TraceTest, TheTracedClockAnswersAndWaitsAsTheOnesItWraps) {
  std::string error;
  auto log = trace::Log::open(path(), time_, error);
  ASSERT_TRUE(log) << error;
  testing::VirtualClock clock;
  trace::Clock traced(clock, *log);
  EXPECT_DOUBLE_EQ(traced.extendTimeline(1), 1);
  EXPECT_DOUBLE_EQ(traced.extendTimeline(0.5), 1.5);
  traced.waitForTimeline();
  EXPECT_DOUBLE_EQ(clock.elapsed(), 1.5);
  clock.advance(0.3);
  traced.restartTimeline();
  EXPECT_DOUBLE_EQ(traced.extendTimeline(0.1), 0.1);
  testing::Rig rig;
  trace::FrontEnd frontEnd(rig.frontEnd, *log);
  traced.attach(&frontEnd);
  EXPECT_EQ(clock.attached, &frontEnd);
  frontEnd.waitUntil(2.5);
  EXPECT_EQ(rig.clock.elapsed(), 2.5);
}

TEST_F(TraceTest, ATraceAppendsToWhatTheFileHolds) {
  testing::createFile(path(), {'e', 'a', 'r', 'l', 'i', 'e', 'r', '\n'});
  std::string error;
  auto log = trace::Log::open(path(), time_, error);
  ASSERT_TRUE(log) << error;
  log->write("first");
  EXPECT_EQ(lines(), (std::vector<std::string>{"earlier", "    0.0000 first"}));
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
  FileAccess::Handle temporary = -1;
  ASSERT_EQ(files.createTemporary(handle, "ZARKOVEN.SAV", temporary), 0);
  EXPECT_EQ(files.replace(temporary, handle), 0);
  time_.now += 1.5;
  EXPECT_EQ(files.close(handle), 0);

  const auto all = lines();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0], "    0.0000 file open ZARKOVEN.SAV for save (handle 3) -> 0");
  EXPECT_EQ(all[1], "    0.0000 file write 3: 0 of 42 bytes -> ENOSPC");
  EXPECT_EQ(all[2], "    0.0000 file create temporary beside 3 (handle 4) -> 0");
  EXPECT_EQ(all[3], "    0.0000 file replace 3 with 4 -> 0");
  EXPECT_EQ(all[4], "    1.5000 file close 3 -> 0");
}

TEST_F(TraceTest, ATraceThatIsNoPlainFileIsRefusedAtOnce) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& bad :
       {fifo, dir_, dir_ + "/missing/trace.log", std::string("/dev/null")}) {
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

// Why a trace or a recording stopped, in the player's language: the reasons
// a player can act on by their own words, the rest as the system words them.
TEST(WriteProblems, EachReasonIsToldInPortuguese) {
  const struct {
    int error;
    std::string reason;
  } cases[] = {
      {EFBIG, "o limite de tamanho de arquivo foi atingido"},
      {ENOSPC, "o disco está cheio"},
      {ENOENT, "a pasta não existe"},
      {EACCES, "sem permissão de escrita"},
      {EPERM, "sem permissão de escrita"},
      {EROFS, "o disco é só de leitura"},
      {EISDIR, "é uma pasta"},
      {ESPIPE, "é um FIFO ou um socket, não um arquivo"},
      {EIO, std::strerror(EIO)},
  };
  for (const auto& c : cases) EXPECT_EQ(writeProblemReason(c.error), c.reason) << c.error;
}

// A trace that the disk stops taking: each line in it is whole, the game is
// told why in one line for its end, and nothing more is written. Its name
// holds a line feed, which that line shows as a value is shown.
class FullTraceTest : public TraceTest {
 protected:
  void SetUp() override {
    TraceTest::SetUp();
    name_ = "zarkoven\ntrace.log";
  }
  std::string shownPath() const { return dir_ + "/zarkoven\\x0Atrace.log"; }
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
  EXPECT_EQ(problem_, "o registro ZARKOVEN_LOG em " + shownPath() +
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
  EXPECT_EQ(problem_, "o registro ZARKOVEN_LOG em " + shownPath() +
                          " parou (o disco está cheio); o jogo seguiu sem ele.");
}

}  // namespace
}  // namespace zarkoven
