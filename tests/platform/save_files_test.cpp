// SPDX-License-Identifier: GPL-2.0-or-later
// The real save and load commands on the real file system. Each command runs
// in a child process, as the player: the user nobody where the tests run as
// root, so that permissions count. A child that blocks is ended by an alarm,
// and a signal kills only the child.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "file_helpers.h"
#include "frame/startup.h"
#include "platform/system/posix_files.h"
#include "save_load_rig.h"
#include "savegame/load_command.h"
#include "savegame/save_command.h"
#include "support/skips.h"

namespace zarkoven::testing {
namespace {

constexpr float kSavedMoney = 4321;
constexpr float kEarlierMoney = 77;

const bool kRoot = geteuid() == 0;

Bytes recordBytes(float money, std::size_t size = 42) {
  HeroState hero{3, 120, money, 4, 15, 22, 19, 3, 2, 1, 0};
  SaveRecord record = saveRecordOf(hero);
  record.playTime = 900.25f;
  const SaveBytes bytes = encodeSaveRecord(record);
  Bytes file(bytes.begin(), bytes.end());
  file.resize(size, 0xAB);
  return file;
}

// What the command showed: the MessageBox at each wait for a key, and the
// hero's money when it was done.
struct Outcome {
  std::vector<std::string> messages;
  int money = 0;
  bool finished = false;  // false when the child was killed or blocked
};

const std::vector<std::string> kSaved = {kSaveQuestion, kSavedMessage};
const std::vector<std::string> kLoaded = {kLoadQuestion, kLoadedMessage};
std::vector<std::string> saveFailed(int code) {
  return {kSaveQuestion, kSaveFailed, codeMessage(code)};
}
std::vector<std::string> loadFailed(int code) {
  return {kLoadQuestion, kLoadFailed, codeMessage(code)};
}

enum class Command { Save, Load };

// The real file access, killed like a game at a power loss just before the
// new save would take the old one's place.
class KilledBeforeTheRename : public PosixFiles {
 public:
  int replace(Handle, Handle) override {
    raise(SIGKILL);
    return EIO;
  }
};

class RealSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    top_ = makeScratchDirectory("zarkoven_saves");
    ASSERT_EQ(chmod(top_.c_str(), 0755), 0);
    dir_ = top_ + "/game";
    ASSERT_EQ(mkdir(dir_.c_str(), 0755), 0);
    own(dir_);
  }
  void TearDown() override {
    std::system(("chmod -R u+rwx '" + top_ + "' 2>/dev/null; rm -rf '" + top_ + "'").c_str());
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Gives a file to the player.
  static void own(const std::string& file) {
    if (kRoot) {
      ASSERT_EQ(lchown(file.c_str(), kNobody, kNobody), 0);
    }
  }
  void put(const std::string& name, const Bytes& content, mode_t mode = 0644) {
    createFile(path(name), content);
    own(path(name));
    ASSERT_EQ(chmod(path(name).c_str(), mode), 0);
  }
  Bytes content(const std::string& name) const { return fileContent(path(name)); }
  struct stat info(const std::string& name) const {
    struct stat result{};
    EXPECT_EQ(lstat(path(name).c_str(), &result), 0) << name;
    return result;
  }
  std::vector<std::string> names(const std::string& sub = "") const {
    return namesIn(sub.empty() ? dir_ : path(sub));
  }

  // Runs the command in the game directory, in a child process as the
  // player; `inChild` runs there first (as root, before the switch).
  Outcome run(Command command, const std::function<void()>& inChild = {}) {
    const ChildOutput child = inChildProcess([&](int out) { runChild(command, inChild, out); });
    const std::string& text = child.text;
    Outcome outcome;
    outcome.finished = child.finished;
    for (std::size_t at = 0, end; (end = text.find('\x1e', at)) != std::string::npos;
         at = end + 1) {
      outcome.messages.push_back(text.substr(at, end - at));
    }
    if (const std::size_t money = text.rfind('\x1f'); money != std::string::npos) {
      outcome.money = std::stoi(text.substr(money + 1));
    }
    return outcome;
  }

  [[noreturn]] void runChild(Command command, const std::function<void()>& inChild, int out) {
    // The game ignores the signal from the start, as main() does.
    signal(SIGXFSZ, SIG_IGN);
    alarm(10);
    if (chdir(dir_.c_str()) != 0) _exit(2);
    if (inChild) inChild();
    if (kRoot && dropToPlayer_ && !becomeNobody()) _exit(3);
    VirtualClock clock;
    ScriptedKeyboard keys{clock};
    RecordingSpeaker speaker{clock};
    ScriptedRandom random;
    KilledBeforeTheRename killed;
    PosixFiles plain;
    PosixFiles& files = killBeforeTheRename_ ? killed : plain;
    RecordingDisplay display{clock};
    RecordingNarrator narrator;
    DoubleFrontEnd frontEnd{display, keys, narrator, clock};
    Platform platform = assemblePlatform(frontEnd, speaker, files, clock, random);
    Game game{platform};
    game.options.noIntro = game.options.noSound = true;
    startNewGame(game);
    game.hero.money = kSavedMoney;
    std::string text;
    keys.onRead = [&](int) { text += messageRowsOf(game.console.screen()) + '\x1e'; };
    keys.type({keys::enter, keys::space, keys::space});
    try {
      command == Command::Save ? runSaveCommand(game) : runLoadCommand(game);
    } catch (const ScriptExhausted&) {
    }
    text += '\x1f' + std::to_string(static_cast<int>(game.hero.money));
    const bool written = write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    _exit(written ? 0 : 4);
  }

  Outcome save(const std::function<void()>& inChild = {}) { return run(Command::Save, inChild); }
  Outcome load(const std::function<void()>& inChild = {}) { return run(Command::Load, inChild); }

  std::string top_;
  std::string dir_;
  bool dropToPlayer_ = true;
  bool killBeforeTheRename_ = false;
};

int moneyIn(const Bytes& file) {
  if (file.size() != 42) return -1;
  return decodeSaveRecord(std::span<const std::uint8_t, 42>(file.data(), 42)).money;
}

// A process that holds a flock() on a file until it is destroyed: another game
// in the middle of its save.
class Holder {
 public:
  explicit Holder(const std::string& file) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release_), 0);
    pid_ = fork();
    if (pid_ == 0) {
      alarm(20);
      const int fd = open(file.c_str(), O_RDONLY);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
      close(release_[1]);
      char c = 1;
      if (write(ready[1], &c, 1) != 1) _exit(1);
      while (read(release_[0], &c, 1) != 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release_[0]);
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1) << "the holder could not lock " << file;
    close(ready[0]);
  }
  ~Holder() {
    close(release_[1]);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  int release_[2]{};
};

TEST_F(RealSaveTest, ANewSaveIsFortyTwoBytesAndLoadsBack) {
  EXPECT_EQ(save().messages, kSaved);
  EXPECT_EQ(moneyIn(content("ZARKOVEN.SAV")), kSavedMoney);
  EXPECT_EQ(names(), std::vector<std::string>{"ZARKOVEN.SAV"});
  put("ZARKOVEN.SAV", recordBytes(kEarlierMoney));
  const Outcome loaded = load();
  EXPECT_EQ(loaded.messages, kLoaded);
  EXPECT_EQ(loaded.money, kEarlierMoney);
}

TEST_F(RealSaveTest, AReadOnlySaveTakesTheErrorPathAndStillLoads) {
  put("ZARKOVEN.SAV", recordBytes(kEarlierMoney), 0444);
  EXPECT_EQ(save().messages, saveFailed(75));
  EXPECT_EQ(content("ZARKOVEN.SAV"), recordBytes(kEarlierMoney));
  EXPECT_EQ(info("ZARKOVEN.SAV").st_mode & 07777, 0444u);
  EXPECT_EQ(names(), std::vector<std::string>{"ZARKOVEN.SAV"});
  const Outcome loaded = load();
  EXPECT_EQ(loaded.messages, kLoaded);
  EXPECT_EQ(loaded.money, kEarlierMoney);
}

// The directory takes no new file, but the save itself may be written: the
// record goes over it, which is cut to 42 bytes.
TEST_F(RealSaveTest, AWritableSaveInADirectoryThatTakesNoNewFileIsSavedInPlace) {
  for (std::size_t oldSize : {0, 42, 100}) {
    SCOPED_TRACE(oldSize);
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    put("ZARKOVEN.SAV", recordBytes(kEarlierMoney, oldSize), 0640);
    const ino_t before = info("ZARKOVEN.SAV").st_ino;
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    EXPECT_EQ(save().messages, kSaved);
    EXPECT_EQ(moneyIn(content("ZARKOVEN.SAV")), kSavedMoney);
    EXPECT_EQ(info("ZARKOVEN.SAV").st_ino, before);
    EXPECT_EQ(info("ZARKOVEN.SAV").st_mode & 07777, 0640u);
    EXPECT_EQ(names(), std::vector<std::string>{"ZARKOVEN.SAV"});
  }
}

TEST_F(RealSaveTest, ASaveInADirectoryOfSomeoneElseIsSavedInPlace) {
  if (!kRoot) GTEST_SKIP() << "needs a second user";
  put("ZARKOVEN.SAV", recordBytes(kEarlierMoney));
  ASSERT_EQ(chown(dir_.c_str(), 0, 0), 0);
  EXPECT_EQ(save().messages, kSaved);
  EXPECT_EQ(moneyIn(content("ZARKOVEN.SAV")), kSavedMoney);
  EXPECT_EQ(info("ZARKOVEN.SAV").st_uid, kNobody);
}

// Without read permission the directory cannot be flushed after the rename;
// the new save is in place all the same.
TEST_F(RealSaveTest, ADirectoryWithoutReadPermissionStillTakesTheSave) {
  put("ZARKOVEN.SAV", recordBytes(kEarlierMoney));
  ASSERT_EQ(chmod(dir_.c_str(), 0300), 0);
  EXPECT_EQ(save().messages, kSaved);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  EXPECT_EQ(moneyIn(content("ZARKOVEN.SAV")), kSavedMoney);
  EXPECT_EQ(names(), std::vector<std::string>{"ZARKOVEN.SAV"});
}

TEST_F(RealSaveTest, TheSaveKeepsItsModeOwnerAndGroup) {
  for (mode_t mode : {0600, 0640, 0604, 0660}) {
    SCOPED_TRACE(mode);
    put("ZARKOVEN.SAV", recordBytes(kEarlierMoney, 100), mode);
    const struct stat before = info("ZARKOVEN.SAV");
    EXPECT_EQ(save([] { umask(022); }).messages, kSaved);
    const struct stat after = info("ZARKOVEN.SAV");
    EXPECT_NE(after.st_ino, before.st_ino) << "not written through a new file";
    EXPECT_EQ(after.st_mode & 07777, mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    // A longer file was no save of the game; the new one loads.
    EXPECT_EQ(moneyIn(content("ZARKOVEN.SAV")), kSavedMoney);
    EXPECT_EQ(load().messages, kLoaded);
  }
}

// Root may give the new file the player's owner and group, and does; the
// leftovers of such saves are the player's too.
TEST_F(RealSaveTest, ASaveByRootKeepsThePlayersOwnerAndGroup) {
  if (!kRoot) GTEST_SKIP() << "needs root";
  put("ZARKOVEN.SAV", recordBytes(kEarlierMoney), 0640);
  // What an earlier save by root, killed, left: it too had the player's owner.
  put(temporaryNamed("Kill01"), {1}, 0640);
  const ino_t before = info("ZARKOVEN.SAV").st_ino;
  dropToPlayer_ = false;
  EXPECT_EQ(save().messages, kSaved);
  EXPECT_EQ(names(), std::vector<std::string>{"ZARKOVEN.SAV"});
  EXPECT_NE(info("ZARKOVEN.SAV").st_ino, before);
  EXPECT_EQ(info("ZARKOVEN.SAV").st_uid, kNobody);
  EXPECT_EQ(info("ZARKOVEN.SAV").st_gid, kNobody);
  EXPECT_EQ(info("ZARKOVEN.SAV").st_mode & 07777, 0640u);
}

TEST_F(RealSaveTest, AnOwnerThatCannotBeKeptIsKeptByWritingInPlace) {
  if (!kRoot) GTEST_SKIP() << "needs a second user";
  put("ZARKOVEN.SAV", recordBytes(kEarlierMoney), 0666);
  ASSERT_EQ(chown(path("ZARKOVEN.SAV").c_str(), 0, 0), 0);
  const ino_t before = info("ZARKOVEN.SAV").st_ino;
  EXPECT_EQ(save().messages, kSaved);
  EXPECT_EQ(info("ZARKOVEN.SAV").st_ino, before);
  EXPECT_EQ(info("ZARKOVEN.SAV").st_uid, 0u);
  EXPECT_EQ(moneyIn(content("ZARKOVEN.SAV")), kSavedMoney);
}

// The link stays, and the new file is made beside its target: here the
// directory of the link takes no new file, the target's does.
TEST_F(RealSaveTest, ASymbolicLinkIsFollowedAndStays) {
  ASSERT_EQ(mkdir(path("real").c_str(), 0755), 0);
  own(path("real"));
  put("real/target.sav", recordBytes(kEarlierMoney), 0640);
  ASSERT_EQ(symlink("real/target.sav", path("ZARKOVEN.SAV").c_str()), 0);
  own(path("ZARKOVEN.SAV"));
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  const Outcome loaded = load();
  EXPECT_EQ(loaded.messages, kLoaded);
  EXPECT_EQ(loaded.money, kEarlierMoney);

  const ino_t before = info("real/target.sav").st_ino;
  EXPECT_EQ(save().messages, kSaved);
  EXPECT_TRUE(S_ISLNK(info("ZARKOVEN.SAV").st_mode));
  EXPECT_NE(info("real/target.sav").st_ino, before);
  EXPECT_EQ(info("real/target.sav").st_mode & 07777, 0640u);
  EXPECT_EQ(moneyIn(content("real/target.sav")), kSavedMoney);
  EXPECT_EQ(names("real"), std::vector<std::string>{"target.sav"});
}

TEST_F(RealSaveTest, AFifoOrADeviceIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(path("ZARKOVEN.SAV").c_str(), 0666), 0);
  own(path("ZARKOVEN.SAV"));
  for (Command command : {Command::Save, Command::Load}) {
    const Outcome outcome = run(command);
    EXPECT_TRUE(outcome.finished) << "blocked";
    EXPECT_EQ(outcome.messages, command == Command::Save ? saveFailed(75) : loadFailed(75));
  }
  EXPECT_TRUE(S_ISFIFO(info("ZARKOVEN.SAV").st_mode));

  ASSERT_EQ(unlink(path("ZARKOVEN.SAV").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", path("ZARKOVEN.SAV").c_str()), 0);
  EXPECT_EQ(load().messages, loadFailed(75));
  EXPECT_EQ(save().messages, saveFailed(75));
}

TEST_F(RealSaveTest, AFileSizeLimitFailsTheSaveWithCodeSixtyOne) {
  put("ZARKOVEN.SAV", recordBytes(kEarlierMoney));
  const Outcome outcome = save([] {
    rlimit limit{20, 20};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.messages, saveFailed(61));
  EXPECT_EQ(content("ZARKOVEN.SAV"), recordBytes(kEarlierMoney));
  EXPECT_EQ(names(), std::vector<std::string>{"ZARKOVEN.SAV"});
}

// Copies a player keeps beside the save, whatever their names, are never
// taken for leftovers: only the game's own temporary names are.
TEST_F(RealSaveTest, ASaveRemovesTheLeftoversOfKilledSavesOnly) {
  put("ZARKOVEN.SAV", recordBytes(kEarlierMoney));
  const std::vector<std::string> copies = {"ZARKOVEN.SAV.backup",
                                           "ZARKOVEN.SAV.level5",
                                           "ZARKOVEN.SAV.copia1",
                                           "ZARKOVEN.SAV.ontem1",
                                           "ZARKOVEN.SAV.Ab3dE9",
                                           "ZARKOVEN.SAV.bak",
                                           temporaryNamed("1234567"),
                                           temporaryNamed("ab-def"),
                                           temporaryNamed("Ab3dE"),
                                           "OTHER.SAV.~zarkoven-temp~Ab3dE9",
                                           "ZARKOVEN.SAV~zarkoven-temp~Ab3dE9"};
  for (const auto& name : copies) put(name, recordBytes(kEarlierMoney));
  for (const auto& name : {temporaryNamed("Ab3dE9"), temporaryNamed("zz0000")}) put(name, {1});
  put(temporaryNamed("Held01"), {1, 2, 3});
  ASSERT_EQ(mkdir(path(temporaryNamed("dir000")).c_str(), 0755), 0);
  own(path(temporaryNamed("dir000")));
  ASSERT_EQ(symlink("ZARKOVEN.SAV.bak", path(temporaryNamed("link00")).c_str()), 0);
  own(path(temporaryNamed("link00")));
  std::vector<std::string> staying = copies;
  staying.insert(staying.end(), {"ZARKOVEN.SAV", temporaryNamed("Held01"), temporaryNamed("dir000"),
                                 temporaryNamed("link00")});
  if (kRoot) {
    put(temporaryNamed("Root00"), {4});
    ASSERT_EQ(chown(path(temporaryNamed("Root00")).c_str(), 0, 0), 0);
    staying.push_back(temporaryNamed("Root00"));
  }
  std::sort(staying.begin(), staying.end());
  Holder live(path(temporaryNamed("Held01")));
  EXPECT_EQ(save().messages, kSaved);
  EXPECT_EQ(names(), staying);
  for (const auto& name : copies) EXPECT_EQ(content(name), recordBytes(kEarlierMoney)) << name;
  EXPECT_EQ(content(temporaryNamed("Held01")), (Bytes{1, 2, 3}));
  EXPECT_EQ(moneyIn(content("ZARKOVEN.SAV")), kSavedMoney);
}

TEST_F(RealSaveTest, TheFileOfAGameKilledInItsSaveIsRemovedByTheNextSave) {
  put("ZARKOVEN.SAV", recordBytes(kEarlierMoney));
  killBeforeTheRename_ = true;
  EXPECT_FALSE(save().finished);
  const std::vector<std::string> left = names();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[1].rfind(temporaryNamed(""), 0), 0u);
  EXPECT_EQ(left[1].size(), temporaryNamed("XXXXXX").size());
  EXPECT_EQ(moneyIn(content(left[1])), kSavedMoney);
  EXPECT_EQ(content("ZARKOVEN.SAV"), recordBytes(kEarlierMoney));

  killBeforeTheRename_ = false;
  EXPECT_EQ(save().messages, kSaved);
  EXPECT_EQ(names(), std::vector<std::string>{"ZARKOVEN.SAV"});
  EXPECT_EQ(moneyIn(content("ZARKOVEN.SAV")), kSavedMoney);
}

TEST_F(RealSaveTest, ASaveHeldByAnotherProgramIsCodeSeventy) {
  put("ZARKOVEN.SAV", recordBytes(kEarlierMoney));
  Holder other(path("ZARKOVEN.SAV"));
  EXPECT_EQ(save().messages, saveFailed(70));
  EXPECT_EQ(load().messages, loadFailed(70));
  EXPECT_EQ(content("ZARKOVEN.SAV"), recordBytes(kEarlierMoney));
}

// From here on the kernel answers every flock() of this process with `error`,
// as a file system that keeps no locks does (NFS without its lock daemon:
// ENOLCK). The file system itself is the real one; the child that calls this
// plays on it as it would on NFS.
void refuseLocks(int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_flock, 0, 1),
      BPF_STMT(BPF_RET | BPF_K,
               SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    _exit(6);
  }
}

// Without locks the save still goes through a new file renamed over the old
// one, so that the previous save stays whole whatever fails, and a load reads
// the one save or the other.
TEST_F(RealSaveTest, WhereTheFileSystemKeepsNoLocksTheGameSavesAndLoadsWithout) {
  for (int error : {ENOLCK, ENOSYS, EOPNOTSUPP}) {
    SCOPED_TRACE(strerrorname_np(error));
    const auto noLocks = [error] { refuseLocks(error); };
    put("ZARKOVEN.SAV", recordBytes(kEarlierMoney), 0640);
    const ino_t before = info("ZARKOVEN.SAV").st_ino;
    EXPECT_EQ(save(noLocks).messages, kSaved);
    EXPECT_NE(info("ZARKOVEN.SAV").st_ino, before) << "not written through a new file";
    EXPECT_EQ(info("ZARKOVEN.SAV").st_mode & 07777, 0640u);
    EXPECT_EQ(moneyIn(content("ZARKOVEN.SAV")), kSavedMoney);
    EXPECT_EQ(names(), std::vector<std::string>{"ZARKOVEN.SAV"});
    put("ZARKOVEN.SAV", recordBytes(kEarlierMoney));
    const Outcome loaded = load(noLocks);
    EXPECT_EQ(loaded.messages, kLoaded);
    EXPECT_EQ(loaded.money, kEarlierMoney);
  }
  // A file system that fails the lock for any other reason still fails the
  // save, as a lock held by another program does.
  EXPECT_EQ(save([] { refuseLocks(EWOULDBLOCK); }).messages, saveFailed(70));
  EXPECT_EQ(content("ZARKOVEN.SAV"), recordBytes(kEarlierMoney));
}

// What a game killed in its save left cannot be told, without locks, from the
// file of a game saving at this moment: it stays, and the saves go on.
TEST_F(RealSaveTest, WithoutLocksTheFileOfAKilledSaveStays) {
  const auto noLocks = [] { refuseLocks(ENOLCK); };
  put("ZARKOVEN.SAV", recordBytes(kEarlierMoney));
  killBeforeTheRename_ = true;
  EXPECT_FALSE(save(noLocks).finished);
  killBeforeTheRename_ = false;
  EXPECT_EQ(content("ZARKOVEN.SAV"), recordBytes(kEarlierMoney));
  const std::vector<std::string> left = names();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(save(noLocks).messages, kSaved);
  EXPECT_EQ(names(), left);
  EXPECT_EQ(moneyIn(content("ZARKOVEN.SAV")), kSavedMoney);
  EXPECT_EQ(load(noLocks).messages, kLoaded);
}

// Binds `source` over `target` in a mount namespace of this process's own:
// no other process sees the mount, and it ends with the process whatever
// happens to the test. False when this machine allows no such mount.
bool bindPrivately(const std::string& source, const std::string& target) {
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

bool canBindPrivately(const std::string& scratch) {
  const std::string source = scratch + "/probe.source";
  const std::string target = scratch + "/probe.target";
  createFile(source, {});
  createFile(target, {});
  const bool bound =
      inChildProcess([&](int) { _exit(bindPrivately(source, target) ? 0 : 1); }).finished;
  unlink(source.c_str());
  unlink(target.c_str());
  return bound;
}

// A file bound over the save cannot be replaced by a rename (EBUSY): the
// record goes into the bound file in place, whatever its length was.
TEST_F(RealSaveTest, ASaveThatIsABindMountIsWrittenInPlace) {
  if (!kRoot) GTEST_SKIP() << "needs root to bind a file over the save";
  if (!canBindPrivately(top_)) GTEST_SKIP() << "no bind mount is possible here";
  const std::string bound = top_ + "/bound.sav";
  put("ZARKOVEN.SAV", {});
  const auto bindOver = [&] {
    if (!bindPrivately(bound, path("ZARKOVEN.SAV"))) _exit(5);
  };
  for (std::size_t oldSize : {0, 42, 100}) {
    SCOPED_TRACE(oldSize);
    createFile(bound, recordBytes(kEarlierMoney, oldSize));
    own(bound);
    EXPECT_EQ(save(bindOver).messages, kSaved);
    EXPECT_EQ(moneyIn(fileContent(bound)), kSavedMoney);
    // No temporary file left beside it, and the file beneath the mount untouched.
    EXPECT_EQ(names(), std::vector<std::string>{"ZARKOVEN.SAV"});
    EXPECT_TRUE(content("ZARKOVEN.SAV").empty());
  }
  createFile(bound, recordBytes(kEarlierMoney));
  const Outcome loaded = load(bindOver);
  EXPECT_EQ(loaded.messages, kLoaded);
  EXPECT_EQ(loaded.money, kEarlierMoney);
}

// A FAT file system of 8 MB, made in the image file `image` and mounted on
// `directory` for as long as the object lives, as a desktop mounts a memory
// stick for its player (nobody here): no modes, no owners, and a root
// directory of a fixed size, the smallest there is, so that it fills at once.
// Through FUSE (fusefat), or the kernel's vfat on a loop device.
class FatMount {
 public:
  enum class Kind { Fuse, Loop };

  FatMount(Kind kind, const std::string& image, const std::string& directory)
      : directory_(directory) {
    const std::string quoted = "'" + image + "'";
    if (std::system("command -v mkfs.vfat >/dev/null || test -x /usr/sbin/mkfs.vfat") != 0) {
      problem = "mkfs.vfat missing";
      toolMissing = true;
      return;
    }
    if (std::system(("truncate -s 8M " + quoted + " && PATH=$PATH:/usr/sbin mkfs.vfat -r 16 " +
                     quoted + " >/dev/null 2>&1")
                        .c_str()) != 0) {
      problem = "mkfs.vfat cannot make a FAT file system";
      return;
    }
    if (kind == Kind::Loop) {
      if (std::system(("mount -o loop,uid=65534,gid=65534 " + quoted + " '" + directory +
                       "' >/dev/null 2>&1")
                          .c_str()) != 0) {
        problem = "the kernel mounts no vfat image on a loop device here";
        return;
      }
      mounted_ = true;
      return;
    }
    if (std::system("command -v fusefat >/dev/null") != 0) {
      problem = "fusefat missing";
      toolMissing = true;
      return;
    }
    daemon_ = fork();
    if (daemon_ == 0) {
      // The file system ends with the test, even one that is killed.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execlp("fusefat", "fusefat", "-f", "-o", "rw+,allow_other", image.c_str(), directory.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    // Waits for the mount itself: the directory on a device of its own.
    struct stat above{};
    stat((directory + "/..").c_str(), &above);
    for (int i = 0; i < 3000 && !mounted_; ++i) {
      struct stat here{};
      if (stat(directory.c_str(), &here) == 0 && here.st_dev != above.st_dev) {
        mounted_ = true;
      } else if (waitpid(daemon_, nullptr, WNOHANG) == daemon_) {
        daemon_ = -1;
        break;
      } else {
        const timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
      }
    }
    if (!mounted_) problem = "fusefat mounts no FAT image here";
  }

  ~FatMount() {
    if (mounted_ && umount2(directory_.c_str(), 0) != 0) umount2(directory_.c_str(), MNT_DETACH);
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      waitpid(daemon_, nullptr, 0);
    }
  }

  FatMount(const FatMount&) = delete;
  FatMount& operator=(const FatMount&) = delete;

  bool mounted() const { return mounted_; }
  std::string problem;
  // The problem is a tool this machine lacks, which CI installs; the other
  // problems are the kernel's (no vfat, no FUSE device), which no package
  // brings.
  bool toolMissing = false;

 private:
  std::string directory_;
  pid_t daemon_ = -1;
  bool mounted_ = false;
};

// FAT keeps no mode and no owner (fusefat refuses chmod() and chown(), and
// ftruncate() even to the length a file already has): none of that may fail a
// save where the file already has what the call would give it.
class FatSaveTest : public RealSaveTest {
 protected:
  void savesAndLoads(FatMount::Kind kind) {
    if (!kRoot) GTEST_SKIP() << "needs root to mount a FAT file system";
    FatMount fat(kind, top_ + "/fat.img", dir_);
    if (fat.toolMissing) return skipOrFailInCi(fat.problem);
    if (!fat.mounted()) GTEST_SKIP() << fat.problem;
    // The first save makes the file, the next replaces it.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(save().messages, kSaved);
      EXPECT_EQ(names(), std::vector<std::string>{"ZARKOVEN.SAV"});
      EXPECT_EQ(moneyIn(content("ZARKOVEN.SAV")), kSavedMoney);
    }
    createFile(path("ZARKOVEN.SAV"), recordBytes(kEarlierMoney));
    const Outcome loaded = load();
    EXPECT_EQ(loaded.messages, kLoaded);
    EXPECT_EQ(loaded.money, kEarlierMoney);

    // The save goes through a new file there too: a game killed before the
    // rename leaves the previous save whole, and the next save clears up.
    killBeforeTheRename_ = true;
    EXPECT_FALSE(save().finished);
    killBeforeTheRename_ = false;
    EXPECT_EQ(content("ZARKOVEN.SAV"), recordBytes(kEarlierMoney));
    EXPECT_EQ(names().size(), 2u);
    EXPECT_EQ(save().messages, kSaved);
    EXPECT_EQ(names(), std::vector<std::string>{"ZARKOVEN.SAV"});

    // With its root directory full, FAT takes no new file: the record goes
    // over the save in place, which is 42 bytes already and needs no cut.
    int made = 0;
    for (; made < 10000; ++made) {
      const int fd =
          open(path("F" + std::to_string(made)).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
      if (fd < 0) break;
      close(fd);
    }
    ASSERT_LT(made, 10000) << "the root directory never filled";
    EXPECT_EQ(save().messages, kSaved);
    EXPECT_EQ(moneyIn(content("ZARKOVEN.SAV")), kSavedMoney);
    EXPECT_EQ(names().size(), static_cast<std::size_t>(made) + 1);
  }
};

TEST_F(FatSaveTest, SavesOnFatUnderFuse) { savesAndLoads(FatMount::Kind::Fuse); }
TEST_F(FatSaveTest, SavesOnFatOnALoopDevice) { savesAndLoads(FatMount::Kind::Loop); }

}  // namespace
}  // namespace zarkoven::testing
