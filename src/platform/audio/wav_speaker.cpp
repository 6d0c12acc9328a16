// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/audio/wav_speaker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/shown_text.h"
#include "platform/system/write_problems.h"

namespace zarkoven {
namespace {

constexpr std::size_t kHeaderBytes = 44;
constexpr double kAmplitude = 0.2 * 32767;
// The RIFF size field is 32 bits wide.
constexpr std::uint32_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - 64;

// The header's four-letter tags, without a terminating NUL.
void putTag(std::uint8_t* at, std::string_view tag) { std::copy(tag.begin(), tag.end(), at); }

void putU16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void putU32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// 0 or the errno of the failed write.
int writeAllAt(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return 0;
}

bool isStream(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

// The recording's file, opened without waiting: a FIFO is refused before it is
// opened (and if one takes the name meanwhile, after: O_NONBLOCK keeps the
// open from waiting for a reader). A device such as /dev/null is taken.
// The descriptor, or -1 with `error` set.
int openRecording(const std::string& path, int& error) {
  struct stat info{};
  if (::stat(path.c_str(), &info) == 0 && isStream(info.st_mode)) {
    error = ESPIPE;
    return -1;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  error = ::fstat(fd, &info) != 0 ? errno : isStream(info.st_mode) ? ESPIPE : 0;
  if (error != 0) {
    ::close(fd);
    return -1;
  }
  // The writes themselves may wait, as on any file.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// One line for standard error: `what` happened to the recording, and why.
std::string recordingLine(const std::string& path, std::string_view what, int error) {
  return "a gravação do som em " + shownText(path) + " " + std::string(what) + " (" +
         writeProblemReason(error) + "); o jogo seguiu sem ela.";
}

constexpr std::string_view kNotStarted = "não pôde começar";

}  // namespace

std::unique_ptr<WavSpeaker> WavSpeaker::create(Timeline& timeline, const std::string& path,
                                               std::string& problem) {
  problem.clear();
  if (path.empty()) {
    problem = "ZARKOVEN_AUDIO=wav: não diz em que arquivo gravar o som; o jogo seguiu sem ele.";
    return nullptr;
  }
  int error = 0;
  const int fd = openRecording(path, error);
  if (fd < 0) {
    problem = recordingLine(path, kNotStarted, error);
    return nullptr;
  }
  std::unique_ptr<WavSpeaker> speaker(new WavSpeaker(timeline, fd, path));
  speaker->writeHeader();
  if (speaker->failed_) {
    problem = recordingLine(path, kNotStarted, speaker->error_);
    return nullptr;
  }
  return speaker;
}

WavSpeaker::WavSpeaker(Timeline& timeline, int fd, std::string path)
    : PacedSpeaker(timeline), fd_(fd), path_(std::move(path)), wave_(kSampleRate, kAmplitude) {}

WavSpeaker::~WavSpeaker() {
  writeHeader();
  ::close(fd_);
}

void WavSpeaker::writeHeader() {
  if (failed_) return;
  std::array<std::uint8_t, kHeaderBytes> header{};
  std::uint8_t* h = header.data();
  putTag(h, "RIFF");
  putU32(h + 4, 36 + dataBytes_);
  putTag(h + 8, "WAVEfmt ");
  putU32(h + 16, 16);
  putU16(h + 20, 1);  // PCM
  putU16(h + 22, 1);  // mono
  putU32(h + 24, kSampleRate);
  putU32(h + 28, kSampleRate * 2);
  putU16(h + 32, 2);
  putU16(h + 34, 16);
  putTag(h + 36, "data");
  putU32(h + 40, dataBytes_);
  if (const int error = writeAllAt(fd_, h, header.size(), 0)) stop(error);
}

void WavSpeaker::stop(int error) {
  failed_ = true;
  error_ = error;
  // What a failed write left beyond the last complete call goes, so the file
  // stays the valid recording of everything before it (at best: the file may
  // refuse that too).
  const int truncated = ::ftruncate(fd_, static_cast<off_t>(kHeaderBytes + dataBytes_));
  static_cast<void>(truncated);
}

std::string WavSpeaker::problem() const {
  if (!failed_) return {};
  return recordingLine(path_, "parou", error_);
}

void WavSpeaker::sound(std::span<const Tone> tones, double gapSeconds) {
  samples_.clear();
  if (gapSeconds > 0) wave_.render(0, gapSeconds, samples_);
  for (const Tone& tone : tones) wave_.render(tone.frequency, playableSeconds(tone), samples_);
  if (failed_ || samples_.empty()) return;
  const std::size_t room = (kMaxDataBytes - dataBytes_) / 2;
  const std::size_t count = std::min(samples_.size(), room);
  std::vector<std::uint8_t> bytes(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    putU16(&bytes[2 * i], static_cast<std::uint16_t>(samples_[i]));
  }
  if (const int error = writeAllAt(fd_, bytes.data(), bytes.size(),
                                   static_cast<off_t>(kHeaderBytes + dataBytes_))) {
    stop(error);
    return;
  }
  dataBytes_ += static_cast<std::uint32_t>(bytes.size());
  writeHeader();
}

}  // namespace zarkoven
