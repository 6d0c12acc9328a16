// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/speakers.h"

namespace zarkoven {

// Records what the speaker plays in a 16-bit mono PCM WAV file at 44100 Hz,
// with the same waits as the other speakers. The recording starts with the
// first play(); a pause between two calls is recorded as the silence it was on
// the timeline. The header is brought up to date after every call, so the
// file is complete even when the game is killed.
class WavSpeaker : public PacedSpeaker {
 public:
  static constexpr int kSampleRate = 44100;

  // nullptr when the file cannot be created or is no file to record in (a
  // FIFO, a socket, a directory); `problem` then says why, as one line. A FIFO
  // is refused at once, never waited on.
  static std::unique_ptr<WavSpeaker> create(Timeline& timeline, const std::string& path,
                                            std::string& problem);
  static std::unique_ptr<WavSpeaker> create(Timeline& timeline, const std::string& path) {
    std::string problem;
    return create(timeline, path, problem);
  }
  ~WavSpeaker() override;

  // Why the recording stopped (a full disk, a file-size limit), as one line
  // for standard error once the terminal is restored; empty while it goes on.
  std::string problem() const;

  WavSpeaker(const WavSpeaker&) = delete;
  WavSpeaker& operator=(const WavSpeaker&) = delete;

 protected:
  void sound(std::span<const Tone> tones, double gapSeconds) override;

 private:
  WavSpeaker(Timeline& timeline, int fd, std::string path);
  void writeHeader();
  void stop(int error);

  int fd_;
  std::string path_;
  int error_ = 0;
  SquareWave wave_;
  std::uint32_t dataBytes_ = 0;
  // A failed write stops the recording; the game goes on without it.
  bool failed_ = false;
  std::vector<std::int16_t> samples_;
};

// The silence, with the same waits, that takes the place of a recording whose
// file could not be opened; the reason is kept for one line on standard error
// once the terminal is restored.
class UnopenedRecording : public SilentSpeaker {
 public:
  UnopenedRecording(Timeline& timeline, std::string problem)
      : SilentSpeaker(timeline), problem_(std::move(problem)) {}
  const std::string& problem() const { return problem_; }

 private:
  std::string problem_;
};

}  // namespace zarkoven
