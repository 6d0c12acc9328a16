// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/system/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/shown_text.h"
#include "platform/system/write_problems.h"

namespace zarkoven::trace {

namespace {

// Keeps a text record of a session by standing between the game and its devices. The wrappers pass
// a call to their inner_ object, give its result back unchanged and hand a line about it to the
// shared Log, which puts the seconds since its own start in front. After a write fails for good
// the Log drops further lines and problem() gives the reason, while the wrapped calls go on as
// before.
std::string format(const char* pattern, auto... values) {
  char text[160];
  // Cuts the result at 159 characters, so screen rows, tune sources and printed or spoken lines
  // are joined on outside this function.
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

std::string resultText(int result) {
  if (result == 0) return "0";
  // Gives the symbolic name, such as ENOENT, which does not change with the locale as strerror()
  // text may. An unknown number yields null and is logged in digits.
  const char* name = strerrorname_np(result);
  return name ? name : std::to_string(result);
}

const char* useName(FileAccess::Use use) { return use == FileAccess::Use::Load ? "load" : "save"; }

}  // namespace

std::unique_ptr<Log> Log::open(const std::string& path, MonotonicTime& time, std::string& error) {
  // Non-blocking, so that a FIFO without a reader cannot hold up the start;
  // the check below refuses it anyway.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "ZARKOVEN_LOG: " + shownText(path) + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat status{};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    error = "ZARKOVEN_LOG: " + shownText(path) + ": not a plain file";
    return nullptr;
  }
  // The flag was needed for the open alone. write() counts EAGAIN as a final error, so the
  // descriptor goes back to blocking.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::unique_ptr<Log>(new Log(fd, path, time));
}

Log::Log(int fd, std::string path, MonotonicTime& time)
    : fd_(fd), path_(std::move(path)), time_(time), start_(time.monotonicSeconds()) {}

Log::~Log() { ::close(fd_); }

void Log::write(std::string_view event) {
  // The first lasting error stays in error_, so a trace that has stopped never resumes with a gap
  // in it.
  if (error_ != 0) return;
  std::string line = format("%10.4f ", time_.monotonicSeconds() - start_);
  line.append(event);
  line.push_back('\n');
  // One write per line, so that lines stay whole when the game is killed; a
  // trace that cannot be written is given up on, never the game.
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so it is recorded as a full disk; error_ must not stay
      // 0, or the loss would go unreported.
      error_ = n < 0 ? errno : ENOSPC;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (error_ == 0 || written == 0) return;
  // The part of the line that was written goes again, so that the trace ends
  // with the last whole line. The file is appended to: the line began where
  // the file now ends, less what of it was written.
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  // If 20 bytes of a line went into a file of 1000, end is 1020 and the file is cut back to 1000.
  // A failed lseek() gives -1, which is below any count here, so nothing is cut.
  if (end >= static_cast<off_t>(written)) {
    static_cast<void>(::ftruncate(fd_, end - static_cast<off_t>(written)));
  }
}

// Empty while the trace works; otherwise one sentence for the player, with the path and the
// reason.
std::string Log::problem() const {
  if (error_ == 0) return {};
  return "o registro ZARKOVEN_LOG em " + shownText(path_) + " parou (" +
         writeProblemReason(error_) + "); o jogo seguiu sem ele.";
}

std::string keyBytes(std::string_view key) {
  std::string bytes;
  // Taken as unsigned, since a negative char would be widened and print as ffffffc3 instead of c3.
  // An up arrow sent as ESC [ A becomes "1b 5b 41".
  for (const unsigned char c : key) {
    if (!bytes.empty()) bytes.push_back(' ');
    bytes += format("%02x", c);
  }
  return bytes;
}

std::string FrontEnd::readKey() {
  // Logged after the inner call returns, so the time on the line is when the key was delivered,
  // not when the game began to ask.
  std::string key = inner_.readKey();
  log_.write("key " + keyBytes(key));
  return key;
}

bool FrontEnd::waitForKey(double seconds) {
  const bool pressed = inner_.waitForKey(seconds);
  log_.write(format("key wait %.4f s: %s", seconds, pressed ? "a key waits" : "none"));
  return pressed;
}

void FrontEnd::flush() {
  inner_.flush();
  log_.write("keys flushed");
}

void FrontEnd::printLine(std::string_view text) {
  inner_.printLine(text);
  log_.write("line " + std::string(text));
}

void FrontEnd::narrate(std::string_view line, Urgency urgency) {
  inner_.narrate(line, urgency);
  log_.write((urgency == Urgency::Interrupt ? "say " : "say after ") + std::string(line));
}

void FrontEnd::present(const TextScreen& screen) {
  inner_.present(screen);
  std::string rows;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    // A new width marks every row as changed, and the loop below is then skipped, so last_ is
    // never asked for a column it lacks.
    bool changed = last_.columns() != screen.columns();
    for (int column = 1; !changed && column <= screen.columns(); ++column) {
      changed = last_.at(row, column) != screen.at(row, column);
    }
    // Only rows that differ from the screen presented before are written out, each with its number
    // counted from 1.
    if (changed) rows += format(" | %d: ", row) + screen.rowText(row);
  }
  last_ = screen;
  log_.write(format("screen %d columns", screen.columns()) + (rows.empty() ? ", unchanged" : rows));
}

double Clock::extendTimeline(double seconds) {
  const double ahead = inner_.extendTimeline(seconds);
  log_.write(format("wait %.4f s, timeline ends in %.4f s", seconds, ahead));
  return ahead;
}

void Clock::restartTimeline() {
  inner_.restartTimeline();
  log_.write("timeline restarted");
}

void Speaker::play(std::span<const Tone> tones, std::string_view source) {
  // Unlike the other wrappers, this one logs before the inner call, so the line carries the time
  // at which the sound was asked for. The length is the sum over the tones: two of 0.25 s are
  // logged as 0.5000 s.
  double seconds = 0;
  for (const Tone& tone : tones) seconds += tone.seconds;
  if (tones.size() == 1) {
    log_.write(format("tone %.1f Hz %.4f s", tones[0].frequency, seconds));
  } else {
    log_.write(format("tune %zu tones %.4f s: ", tones.size(), seconds) + std::string(source));
  }
  inner_.play(tones, source);
}

// Shared ending of the file calls: writes the call with its outcome, such as "file sync 3 -> 0",
// and returns the result so that callers can pass it straight on.
int Files::logged(std::string_view call, int result) {
  log_.write("file " + std::string(call) + " -> " + resultText(result));
  return result;
}

int Files::open(const std::string& name, Use use, Handle& handle) {
  const int result = inner_.open(name, use, handle);
  // The handle is shown only on success, as a failed open may not have set it.
  return logged(format("open %s for %s", name.c_str(), useName(use)) +
                    (result == 0 ? format(" (handle %d)", handle) : ""),
                result);
}

int Files::length(Handle handle, std::int64_t& bytes) {
  const int result = inner_.length(handle, bytes);
  return logged(format("length %d = %lld", handle, static_cast<long long>(bytes)), result);
}

int Files::read(Handle handle, std::span<std::uint8_t> data, std::size_t& done) {
  // The call needs a statement of its own: arguments are evaluated in no fixed order, so inside
  // logged() the text could be built from `done` before the read had set it.
  const int result = inner_.read(handle, data, done);
  return logged(format("read %d: %zu of %zu bytes", handle, done, data.size()), result);
}

int Files::write(Handle handle, std::span<const std::uint8_t> data, std::size_t& done) {
  const int result = inner_.write(handle, data, done);
  return logged(format("write %d: %zu of %zu bytes", handle, done, data.size()), result);
}

int Files::truncate(Handle handle, std::int64_t bytes) {
  // The inner call can stand among the arguments because the text uses only values it does not
  // change. It has still finished before logged() writes the line.
  return logged(format("truncate %d to %lld", handle, static_cast<long long>(bytes)),
                inner_.truncate(handle, bytes));
}

int Files::sync(Handle handle) { return logged(format("sync %d", handle), inner_.sync(handle)); }

int Files::close(Handle handle) { return logged(format("close %d", handle), inner_.close(handle)); }

int Files::createTemporary(Handle beside, const std::string& prefix, Handle& temporary) {
  const int result = inner_.createTemporary(beside, prefix, temporary);
  return logged(format("create temporary beside %d", beside) +
                    (result == 0 ? format(" (handle %d)", temporary) : ""),
                result);
}

int Files::replace(Handle temporary, Handle target) {
  // The line names the target first, the reverse of the parameters: "replace 3 with 5" means that
  // temporary 5 takes the place of 3.
  return logged(format("replace %d with %d", target, temporary), inner_.replace(temporary, target));
}

int Files::discard(Handle temporary) {
  return logged(format("discard %d", temporary), inner_.discard(temporary));
}

int Files::removeLeftovers(Handle beside, const std::string& prefix) {
  return logged(format("remove leftovers beside %d", beside),
                inner_.removeLeftovers(beside, prefix));
}

int Files::syncDirectory(Handle beside) {
  return logged(format("sync directory of %d", beside), inner_.syncDirectory(beside));
}

// The platform is assembled from the wrappers, not from the objects passed in, so calls made
// through it reach the log. Only `random` goes in unwrapped, and its draws leave no lines. Members
// are initialised in the order the class declares them, so platform_ has to be declared after the
// four wrappers it is built from.
Platform::Platform(zarkoven::FrontEnd& frontEnd, zarkoven::Speaker& speaker, FileAccess& files,
                   FrontEndClock& clock, RandomSource& random, Log& log)
    : frontEnd_(frontEnd, log),
      clock_(clock, log),
      speaker_(speaker, log),
      files_(files, log),
      platform_(assemblePlatform(frontEnd_, speaker_, files_, clock_, random)) {}

}  // namespace zarkoven::trace
