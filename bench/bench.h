// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zarkoven::bench {

// What the game writes at its start prompt, the mark that it waits for a key.
inline constexpr const char* kPrompt = "Pressione qualquer tecla para iniciar";
// A terminal's output quiet this long: the program has drawn all it will.
inline constexpr double kQuiet = 0.100;

// One line of the results table.
struct Figure {
  std::string what;
  std::string result;
  std::string goal;
  // What exactly is compared, printed under the table.
  std::string note;
};

// A measurement that could not be made, as its line of the table.
Figure failed(const std::string& what, const std::exception& e);

// Each group measures on its own; a failure becomes a line that says so.
std::vector<Figure> terminalFigures(const std::string& binary);
std::vector<Figure> soundFigures(const std::string& binary);
std::vector<Figure> headlessFigures();
std::vector<Figure> clockFigures();
std::vector<Figure> windowFigures(const std::string& binary);
std::vector<Figure> webFigures(const std::string& page);
std::vector<Figure> deviceFigures(const std::string& binary);

// The exact lengths of what the game plays before it next reads a key, from
// the game run headless: the entry sweep (-nointro) and the opening's three
// tunes, each from the key at the start prompt.
double sweepSeconds();
double openingSeconds();

// A directory of its own for one run of the game, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The CPUs this process may run on (its affinity), as nproc counts them.
long cpuCount();

// Processes that keep every CPU the bench may run on busy for as long as the
// object lives.
class BusyMachine {
 public:
  explicit BusyMachine(int perCpu);
  ~BusyMachine();
  BusyMachine(const BusyMachine&) = delete;
  BusyMachine& operator=(const BusyMachine&) = delete;
  std::size_t size() const { return children_.size(); }

 private:
  std::vector<pid_t> children_;
};

// Context switches of all the process's threads, voluntary or not.
long contextSwitches(pid_t pid);
int threadCount(pid_t pid);
// SDL's audio thread runs while the game's sound device is open (it closes
// itself after a few seconds of silence).
bool audioThreadRuns(pid_t pid);

// The context switches of a process's threads over a span of time. A thread
// that ends takes its count with it, so the threads are read often (each
// read()), and one that ends counts up to its last reading.
class SwitchCounter {
 public:
  explicit SwitchCounter(pid_t pid);
  void read();
  // Since the construction, up to the last read().
  long total() const;

 private:
  pid_t pid_;
  // Per thread: the count at the start (0 for a thread begun since) and at
  // the last reading.
  std::map<std::string, std::pair<long, long>> threads_;
};

// A PulseAudio server of the bench's own, playing into a null sink, with its
// socket in a directory of its own: no player's server is measured or
// disturbed. It ends with the object.
class SoundServer {
 public:
  // Throws when it cannot start (scripts/install-deps test installs it).
  SoundServer();
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;
  pid_t pid() const { return pid_; }
  // The value of PULSE_SERVER for its clients.
  std::string address() const { return "unix:" + dir_.path() + "/native"; }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
};

// CPU time of a process, user plus system, from /proc/PID/stat (clock ticks).
double cpuSecondsFromStat(pid_t pid);
// The same from the process's CPU-time clock, all threads, in nanoseconds.
double cpuSecondsFromClock(pid_t pid);
// A "VmHWM:"-style field of /proc/PID/status in kB; pid 0 is this process.
long statusKb(pid_t pid, const std::string& field);
// Brings this process's VmHWM down to its present VmRSS; false when the kernel
// does not allow it.
bool resetPeakMemory();

struct WavInfo {
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  std::uint64_t dataBytes = 0;
  std::uint64_t dataOffset = 0;
  std::uint64_t frames() const;
  double seconds() const;
};
// Reads the header as it stands; throws when the file is not a PCM WAV file.
WavInfo readWav(const std::string& path);
// The 16-bit mono samples from frame `from` to the end of the data.
std::vector<std::int16_t> readWavSamples(const std::string& path, const WavInfo& info,
                                         std::uint64_t from);

double median(std::vector<double> values);

// A figure of the game beside its peer's, each measured `rounds` times, game
// and peer in turn, so that a drift in the machine's load meets both alike:
// the medians of each, and the median of the rounds' own ratios.
struct InTurn {
  double game = 0;
  double peer = 0;
  double ratio = 0;
};
InTurn inTurn(int rounds, const std::function<double()>& game, const std::function<double()>& peer);
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zarkoven::bench
