// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A maintainer's record of one session (ZARKOVEN_LOG=PATH): one line per key
// read, screen presented, wait or sound placed on the timeline and file call,
// each stamped with the seconds since the game started, so that a player's
// odd report can be read afterwards. The game runs on the platform the trace
// hands it; without ZARKOVEN_LOG nothing is wrapped and nothing costs.

#include <memory>
#include <string>
#include <string_view>

#include "platform/front_end.h"
#include "platform/timeline.h"

namespace zarkoven::trace {

class Log {
 public:
  // Appends to the file at `path`, which must be a plain file or not exist
  // yet; a FIFO or a device is refused at once instead of blocking the start.
  static std::unique_ptr<Log> open(const std::string& path, MonotonicTime& time,
                                   std::string& error);
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // One line: the time stamp, the event, a line feed. A line the file does
  // not take whole (a full disk, a file-size limit) is taken back, and the
  // trace stops there; the game goes on.
  void write(std::string_view event);

  // Why the trace stopped, as one line for standard error once the terminal
  // is restored; empty while it goes on.
  std::string problem() const;

 private:
  Log(int fd, std::string path, MonotonicTime& time);
  int fd_;
  std::string path_;
  MonotonicTime& time_;
  double start_;
  int error_ = 0;
};

// The key string's bytes in hex, as the trace and its tests show them.
std::string keyBytes(std::string_view key);

// The front end as the game sees it: each key read, each screen presented
// and each line printed is written down; the waits pass through.
class FrontEnd : public zarkoven::FrontEnd {
 public:
  FrontEnd(zarkoven::FrontEnd& inner, Log& log) : inner_(inner), log_(log) {}
  void printLine(std::string_view text) override;
  // Logs the rows that differ from the screen presented before (at first, a
  // blank one, as the terminal starts).
  void present(const TextScreen& screen) override;
  std::string readKey() override;
  bool waitForKey(double seconds) override;
  void flush() override;
  void waitUntil(double deadline) override { inner_.waitUntil(deadline); }
  void narrate(std::string_view line, Urgency urgency) override;

 private:
  zarkoven::FrontEnd& inner_;
  Log& log_;
  TextScreen last_;
};

class Clock : public FrontEndClock {
 public:
  Clock(FrontEndClock& inner, Log& log) : inner_(inner), log_(log) {}
  float now() override { return inner_.now(); }
  double extendTimeline(double seconds) override;
  void waitForTimeline() override { inner_.waitForTimeline(); }
  void restartTimeline() override;
  void attach(zarkoven::FrontEnd* frontEnd) override { inner_.attach(frontEnd); }

 private:
  FrontEndClock& inner_;
  Log& log_;
};

class Speaker : public zarkoven::Speaker {
 public:
  Speaker(zarkoven::Speaker& inner, Log& log) : inner_(inner), log_(log) {}
  void play(std::span<const Tone> tones, std::string_view source) override;

 private:
  zarkoven::Speaker& inner_;
  Log& log_;
};

class Files : public FileAccess {
 public:
  Files(FileAccess& inner, Log& log) : inner_(inner), log_(log) {}
  int open(const std::string& name, Use use, Handle& handle) override;
  int length(Handle handle, std::int64_t& bytes) override;
  int read(Handle handle, std::span<std::uint8_t> data, std::size_t& done) override;
  int write(Handle handle, std::span<const std::uint8_t> data, std::size_t& done) override;
  int truncate(Handle handle, std::int64_t bytes) override;
  int sync(Handle handle) override;
  int close(Handle handle) override;
  int createTemporary(Handle beside, const std::string& prefix, Handle& temporary) override;
  int replace(Handle temporary, Handle target) override;
  int discard(Handle temporary) override;
  int removeLeftovers(Handle beside, const std::string& prefix) override;
  int syncDirectory(Handle beside) override;

 private:
  // Logs the call with its result and passes the result on.
  int logged(std::string_view call, int result);
  FileAccess& inner_;
  Log& log_;
};

// The traced platform: the parts of a platform, each wrapped, assembled as
// the untraced ones would be. The random source is passed through as it is.
class Platform {
 public:
  Platform(zarkoven::FrontEnd& frontEnd, zarkoven::Speaker& speaker, FileAccess& files,
           FrontEndClock& clock, RandomSource& random, Log& log);
  zarkoven::Platform& platform() { return platform_; }

 private:
  FrontEnd frontEnd_;
  Clock clock_;
  Speaker speaker_;
  Files files_;
  zarkoven::Platform platform_;
};

}  // namespace zarkoven::trace
