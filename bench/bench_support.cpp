// SPDX-License-Identifier: GPL-2.0-or-later
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "bench.h"

// Gives the bench's measurements their common ground: temporary directories, artificial CPU load,
// a private sound server, readings of processes from /proc, a WAV reader and small statistics. The
// process readings go through /proc/PID: whole files are read by slurp(), and per-thread counts
// come from a walk of the task directory. The objects that start child processes own them and must
// live as long as the measurement, since their destructors kill and reap the children. Trouble is
// mostly reported by throwing, which callers can turn into a table line with failed().
extern char** environ;

namespace zarkoven::bench {
namespace {

// Only here does pid 0 mean the caller itself: statusKb(0, "VmHWM:") reads /proc/self/status.
std::string procPath(pid_t pid, const std::string& leaf) {
  return "/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/" + leaf;
}

// Reads to the end of the stream without asking for a size first, because files under /proc report
// a size of 0.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes the highest byte first: 44 AC 00 00 gives 0x0000AC44, that is 44100. The cast stops a byte
// above 0x7F from being sign-extended over the others. There is no bounds check, so the caller
// must know that four bytes follow `at`.
std::uint32_t little32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

std::uint16_t little16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace

Figure failed(const std::string& what, const std::exception& e) {
  return {what, std::string("failed: ") + e.what(), "", ""};
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zarkoven-bench-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer;
  // path_ is set once the directory exists.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code is used because a destructor must not throw.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

long cpuCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return sysconf(_SC_NPROCESSORS_ONLN);
  return CPU_COUNT(&set);
}

BusyMachine::BusyMachine(int perCpu) {
  // The busy processes inherit the bench's affinity: a count of all the CPUs
  // online would crowd the few it has.
  const long cpus = std::max(1L, cpuCount());
  for (long i = 0; i < perCpu * cpus; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      // The child never leaves this loop, so it runs none of the parent's code or destructors;
      // volatile keeps the compiler from dropping the work.
      volatile unsigned long spins = 0;
      for (;;) spins = spins + 1;
    }
    // A fork that fails is passed over, so size() can be below perCpu times the CPUs; it tells how
    // many really run.
    if (pid > 0) children_.push_back(pid);
  }
}

BusyMachine::~BusyMachine() {
  // Signals every child before waiting for the first, so none keeps spinning while another is
  // reaped. The waits leave no zombies behind.
  for (pid_t pid : children_) kill(pid, SIGKILL);
  for (pid_t pid : children_) waitpid(pid, nullptr, 0);
}

namespace {

// The process's threads, each as its directory under /proc.
std::vector<std::filesystem::path> tasksOf(pid_t pid) {
  std::vector<std::filesystem::path> tasks;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    tasks.push_back(task.path());
  }
  return tasks;
}

// Both the voluntary_ctxt_switches and nonvoluntary_ctxt_switches lines match and are added. A
// thread that has gone gives no lines and so 0, which SwitchCounter::read() relies on.
long taskSwitches(const std::filesystem::path& task) {
  long total = 0;
  std::ifstream status(task / "status");
  for (std::string line; std::getline(status, line);) {
    if (line.find("ctxt_switches:") != std::string::npos) {
      total += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

}  // namespace

long contextSwitches(pid_t pid) {
  long total = 0;
  for (const std::filesystem::path& task : tasksOf(pid)) total += taskSwitches(task);
  return total;
}

int threadCount(pid_t pid) { return static_cast<int>(tasksOf(pid).size()); }

bool audioThreadRuns(pid_t pid) {
  for (const std::filesystem::path& task : tasksOf(pid)) {
    std::ifstream comm(task / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.starts_with("SDLAudio")) return true;
  }
  return false;
}

SwitchCounter::SwitchCounter(pid_t pid) : pid_(pid) {
  for (const std::filesystem::path& task : tasksOf(pid)) {
    const long now = taskSwitches(task);
    // Start and last reading are equal, so switches made before the construction add nothing to
    // total().
    threads_[task.filename().string()] = {now, now};
  }
}

void SwitchCounter::read() {
  std::error_code gone;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", gone)) {
    const long now = taskSwitches(task.path());
    // A thread first seen here gets a start of 0, so all its switches count; one already known
    // keeps its start. A known thread going from 40 to 55 adds 15, and a new one at 7 adds 7.
    const auto [at, fresh] = threads_.try_emplace(task.path().filename().string(), 0, now);
    // A thread read as it ends has no status left to read.
    if (!fresh && now > 0) at->second.second = now;
  }
}

long SwitchCounter::total() const {
  long total = 0;
  for (const auto& [task, counts] : threads_) total += counts.second - counts.first;
  return total;
}

SoundServer::SoundServer() {
  // dir_ is already built, so if this constructor throws the directory is still removed.
  // ~SoundServer() does not run then, which is why the failure paths below must reap the child
  // themselves.
  const std::string home = dir_.path();
  const std::string log = home + "/log";
  const std::string protocol =
      "module-native-protocol-unix socket=" + home + "/native auth-anonymous=1";
  std::vector<std::string> args = {"pulseaudio",
                                   "--daemonize=no",
                                   "--exit-idle-time=-1",
                                   "-n",
                                   "--use-pid-file=no",
                                   "-L",
                                   "module-null-sink",
                                   "-L",
                                   protocol,
                                   "--log-target=stderr",
                                   "--log-level=info"};
  // These pointers lead into the strings of args, which must not change or go away before the
  // exec.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Its state and runtime directories are the bench's own too.
  std::vector<std::string> env;
  // The variables replaced below are left out of the copy, as a second entry of the same name
  // could lose to the first.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (!entry.starts_with("HOME=") && !entry.starts_with("XDG_RUNTIME_DIR=") &&
        !entry.starts_with("PULSE_")) {
      env.push_back(entry);
    }
  }
  env.push_back("HOME=" + home);
  env.push_back("XDG_RUNTIME_DIR=" + home);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    execvpe(argv[0], argv.data(), envp.data());
    // Reached only when the exec fails; the parent reads 127 as a missing program. _exit skips the
    // parent's exit handlers and buffered output, which the child has inherited.
    _exit(127);
  }
  const auto from = std::chrono::steady_clock::now();
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        throw std::runtime_error("no pulseaudio (scripts/install-deps test installs it)");
      }
      throw std::runtime_error("the sound server ended at its start: " + slurp(log));
    }
    // The log is read afresh each round without slurp(), since the child may not have created it
    // yet; that gives an empty text and another try.
    std::ifstream said(log);
    const std::string text{std::istreambuf_iterator<char>(said), std::istreambuf_iterator<char>()};
    if (text.find("Daemon startup complete.") != std::string::npos) return;
    if (std::chrono::steady_clock::now() - from > std::chrono::seconds(10)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      throw std::runtime_error("the sound server did not start in 10 s");
    }
    usleep(10000);
  }
}

SoundServer::~SoundServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Allows up to 300 waits of 10 ms, about 3 s, for an orderly end before SIGKILL.
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    usleep(10000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

double cpuSecondsFromStat(pid_t pid) {
  const std::string stat = slurp(procPath(pid, "stat"));
  // The command name may hold spaces; the fields after it do not.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::vector<std::string> f{std::istream_iterator<std::string>(fields),
                             std::istream_iterator<std::string>()};
  // utime and stime are fields 14 and 15 of the whole line, 12 and 13 here.
  if (f.size() < 13) throw std::runtime_error("unexpected /proc stat line");
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  // f[0] is the state, field 3 of the line, so f[11] and f[12] are utime and stime. At 100 ticks a
  // second, 250 and 50 ticks make 3.0 s, in steps of 10 ms.
  return (std::stod(f[11]) + std::stod(f[12])) / ticks;
}

double cpuSecondsFromClock(pid_t pid) {
  clockid_t clock;
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) {
    throw std::runtime_error("no CPU clock for the game's process");
  }
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

long statusKb(pid_t pid, const std::string& field) {
  std::istringstream status(slurp(procPath(pid, "status")));
  for (std::string line; std::getline(status, line);) {
    // The field must start the line and include its colon; stol then skips the blanks and stops
    // before "kB".
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  }
  throw std::runtime_error("no " + field + " in /proc status");
}

bool resetPeakMemory() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  // The write is buffered, so a refusal by the kernel shows in the stream's state only after the
  // flush.
  out.flush();
  return static_cast<bool>(out);
}

std::uint64_t WavInfo::frames() const {
  // For 16-bit mono a frame is 2 bytes, so 88200 data bytes are 44100 frames. A WavInfo not filled
  // in gives 0 instead of dividing by zero.
  const int frameBytes = channels * bitsPerSample / 8;
  return frameBytes == 0 ? 0 : dataBytes / static_cast<std::uint64_t>(frameBytes);
}

double WavInfo::seconds() const {
  return sampleRate == 0 ? 0 : static_cast<double>(frames()) / sampleRate;
}

WavInfo readWav(const std::string& path) {
  const std::string bytes = slurp(path);
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    throw std::runtime_error(path + " is not a WAV file");
  }
  WavInfo info;
  bool haveFormat = false;
  // Walks the chunks, each an id, a size and a body. With a 16-byte format chunk at 12, the next
  // is at 12 + 8 + 16 = 36; if that is the data, dataOffset is 44.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::uint32_t size = little32(bytes, at + 4);
    if (id == "fmt " && at + 24 <= bytes.size()) {
      if (little16(bytes, at + 8) != 1) throw std::runtime_error(path + " is not PCM");
      info.channels = little16(bytes, at + 10);
      info.sampleRate = static_cast<int>(little32(bytes, at + 12));
      info.bitsPerSample = little16(bytes, at + 22);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) break;
      // The size is taken as the header states it, even if the file is shorter; readWavSamples()
      // stops at the file's real end.
      info.dataBytes = size;
      info.dataOffset = at + 8;
      return info;
    }
    // Chunks start at even offsets, so a body of odd size is followed by a pad byte that its size
    // leaves out.
    at += 8 + size + (size & 1);
  }
  throw std::runtime_error(path + " has no format or data chunk");
}

std::vector<std::int16_t> readWavSamples(const std::string& path, const WavInfo& info,
                                         std::uint64_t from) {
  if (info.channels != 1 || info.bitsPerSample != 16) {
    throw std::runtime_error(path + " is not 16-bit mono");
  }
  const std::string bytes = slurp(path);
  std::vector<std::int16_t> samples;
  const std::uint64_t end = std::min<std::uint64_t>(info.dataOffset + info.dataBytes, bytes.size());
  // A mono 16-bit frame is 2 bytes: with the data at 44, frame 100 starts at byte 244. A start
  // past the end gives no samples.
  for (std::uint64_t at = info.dataOffset + 2 * from; at + 2 <= end; at += 2) {
    samples.push_back(static_cast<std::int16_t>(little16(bytes, at)));
  }
  return samples;
}

// Sorts its own copy, so the caller's order stays. An even count takes the mean of the middle two:
// 1, 2, 3, 10 gives 2.5.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

InTurn inTurn(int rounds, const std::function<double()>& game,
              const std::function<double()>& peer) {
  std::vector<double> games, peers, ratios;
  for (int round = 0; round < rounds; ++round) {
    games.push_back(game());
    peers.push_back(peer());
    // Ratios are taken within a round, so their median can differ from the ratio of the medians:
    // games 10, 20, 30 against peers 10, 5, 20 give 1.5, not 20 / 10.
    ratios.push_back(games.back() / peers.back());
  }
  return {median(games), median(peers), median(ratios)};
}

std::string printed(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  // Text beyond 511 characters is cut off, still properly ended.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace zarkoven::bench
