// SPDX-License-Identifier: GPL-2.0-or-later
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

// Runs a program in a pseudo-terminal and times what it writes on the steady clock. The
// constructor forks the child with a controlled environment and keeps the master side; after that,
// readSome does the reading, adding to output_ and stamping the arrival, and reap collects the
// exit status once. send marks the end of the output read so far, and waitFor searches from that
// mark. Waiting for the child to end goes on reading, since a child blocked on a full terminal
// could not exit.
extern char** environ;

namespace zarkoven::bench {
namespace {

// A map lets later settings replace earlier ones: the caller's environment, then the fixed values,
// then the options. An option can therefore override TERM or bring back an erased name.
std::vector<std::string> childEnvironment(const PtySession::Options& options) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // A size or seed from the caller's shell would change what is measured.
  for (const char* name : {"COLUMNS", "LINES", "ZARKOVEN_SEED", "TMUX"}) env.erase(name);
  env["TERM"] = "xterm-256color";
  env["LANG"] = "C.UTF-8";
  env["LC_ALL"] = "C.UTF-8";
  env["ZARKOVEN_AUDIO"] = "none";
  for (const auto& [name, value] : options.environment) env[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : env) {
    std::string entry = name;
    entry += '=';
    entry += value;
    out.push_back(std::move(entry));
  }
  return out;
}

int msUntil(TimePoint deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  // The cast drops the fraction, so one is added: 2.7 ms becomes 3. Otherwise poll would wake
  // early and spin with a timeout of 0 until the deadline.
  return left.count() < 0 ? 0 : static_cast<int>(left.count()) + 1;
}

TimePoint after(double seconds) {
  return SteadyClock::now() +
         std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

double secondsBetween(TimePoint from, TimePoint to) {
  return std::chrono::duration<double>(to - from).count();
}

PtySession::PtySession(const Options& options) {
  // Everything the child needs is built before the fork.
  std::vector<std::string> args{options.binary};
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  // The pointers lead into args, which must not change from here until execve; the same holds for
  // env below.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = childEnvironment(options);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  // Taken before the fork, so a start-up time counts the fork and the exec as well.
  spawnedAt_ = SteadyClock::now();
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    // _exit skips the exit handlers and stdio buffers copied from the parent. 126 means the
    // directory could not be entered, 127 that the program could not be run.
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGTERM);
    const TimePoint deadline = after(3);
    while (reap(false) == 0 && SteadyClock::now() < deadline) readSome(20);
    if (!exited_) {
      // The child had three seconds to act on SIGTERM; after SIGKILL a blocking reap is sure to
      // return.
      kill(pid_, SIGKILL);
      reap(true);
    }
  }
  if (master_ >= 0) close(master_);
}

bool PtySession::readSome(int timeoutMs, TimePoint* arrived) {
  pollfd p{master_, POLLIN, 0};
  const int ready = poll(&p, 1, timeoutMs);
  // A timeout also returns true, with arrived untouched, so callers must look at output_ to learn
  // whether anything came.
  if (ready <= 0) return true;
  char buffer[65536];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) {
    output_.append(buffer, static_cast<std::size_t>(n));
    if (arrived != nullptr) *arrived = SteadyClock::now();
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  return false;  // EIO or end of file: the last holder of the terminal is gone
}

int PtySession::reap(bool block) {
  // Once reaped, the pid may belong to another process, so it is not waited for again. A result of
  // 0 means the child is still running.
  if (exited_) return pid_;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (done == pid_) {
    exited_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return done;
}

TimePoint PtySession::send(std::string_view bytes) {
  // The mark is the end of what has been read, not of what the child has written, so drain the
  // output first, for instance with readUntilQuiet.
  searchFrom_ = output_.size();
  const TimePoint sent = SteadyClock::now();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      throw std::runtime_error(std::string("write to the terminal: ") + std::strerror(errno));
    }
  }
  return sent;
}

TimePoint PtySession::waitFor(std::string_view text, double timeoutSeconds) {
  const TimePoint deadline = after(timeoutSeconds);
  TimePoint arrived = SteadyClock::now();
  for (;;) {
    // Searching again from the mark finds text split over two reads. It comes before the deadline
    // check, so text from the last read still counts.
    if (output_.find(text, searchFrom_) != std::string::npos) return arrived;
    if (SteadyClock::now() >= deadline) {
      throw std::runtime_error("timed out waiting for \"" + std::string(text) + "\"");
    }
    if (!readSome(msUntil(deadline), &arrived)) {
      throw std::runtime_error("the game ended while waiting for \"" + std::string(text) + "\"");
    }
  }
}

PtySession::Burst PtySession::readUntilQuiet(double quietSeconds, double limitSeconds) {
  const TimePoint limit = after(limitSeconds);
  const std::size_t before = output_.size();
  Burst burst;
  TimePoint quietFrom = SteadyClock::now();
  for (;;) {
    const TimePoint quietUntil = quietFrom + std::chrono::duration_cast<SteadyClock::duration>(
                                                 std::chrono::duration<double>(quietSeconds));
    const TimePoint now = SteadyClock::now();
    // Each arrival restarts the quiet time: with 0.2 s of quiet and bytes at 0.05 s and 0.15 s,
    // this ends at about 0.35 s. If nothing came, lastByte keeps its default value.
    if (now >= quietUntil || now >= limit) break;
    TimePoint arrived{};
    const std::size_t had = output_.size();
    if (!readSome(msUntil(std::min(quietUntil, limit)), &arrived)) break;
    if (output_.size() > had) {
      burst.lastByte = arrived;
      quietFrom = arrived;
    }
  }
  burst.bytes = output_.size() - before;
  return burst;
}

int PtySession::waitForExit(double timeoutSeconds) {
  const TimePoint deadline = after(timeoutSeconds);
  while (reap(false) == 0) {
    if (SteadyClock::now() >= deadline) throw std::runtime_error("the game did not end");
    if (!readSome(20)) {
      // The terminal is closed; the process is about to be gone.
      reap(true);
      break;
    }
  }
  return status_;
}

void PtySession::terminate() {
  if (exited_) return;
  kill(pid_, SIGTERM);
  // Throws if the game outlasts the five seconds; the destructor can still kill it then.
  waitForExit(5);
}

}  // namespace zarkoven::bench
