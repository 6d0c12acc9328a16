// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarkoven::bench {

using SteadyClock = std::chrono::steady_clock;
using TimePoint = SteadyClock::time_point;

double secondsBetween(TimePoint from, TimePoint to);

// The real game in a pseudo-terminal of 80 by 24, as a player's terminal
// would run it, with every byte it writes kept and timed.
class PtySession {
 public:
  struct Options {
    std::string binary;
    std::vector<std::string> arguments;
    // Set on top of TERM=xterm-256color, LANG=C.UTF-8 and ZARKOVEN_AUDIO=none.
    std::vector<std::pair<std::string, std::string>> environment;
    std::string directory;
  };

  // What one key produced: its bytes and when the last of them arrived.
  struct Burst {
    std::size_t bytes = 0;
    TimePoint lastByte{};
  };

  explicit PtySession(const Options& options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }
  TimePoint spawnedAt() const { return spawnedAt_; }
  const std::string& output() const { return output_; }

  // Writes the bytes as one key press; later waits look only at the output
  // that follows it.
  TimePoint send(std::string_view bytes);
  // Reads until the text has appeared since the last send(); returns when the
  // byte completing it arrived. Throws when the time runs out or the game ends.
  TimePoint waitFor(std::string_view text, double timeoutSeconds = 10);
  // Reads until nothing has arrived for `quietSeconds`.
  Burst readUntilQuiet(double quietSeconds, double limitSeconds = 10);
  // Reads until the game has ended; its exit status, or 128 + the signal.
  int waitForExit(double timeoutSeconds = 10);
  // Ends the game with SIGTERM, as a closing terminal would.
  void terminate();

 private:
  // One read of whatever is waiting, up to `timeoutMs`; false at the end of
  // the output (the game has closed the terminal).
  bool readSome(int timeoutMs, TimePoint* arrived = nullptr);
  int reap(bool block);

  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  int status_ = 0;
  TimePoint spawnedAt_;
  std::string output_;
  std::size_t searchFrom_ = 0;
};

}  // namespace zarkoven::bench
