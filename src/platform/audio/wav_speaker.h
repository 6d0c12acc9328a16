#pragma once

#include <cstdint>
#include <memory>
#include <string>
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

  // nullptr when the file cannot be created.
  static std::unique_ptr<WavSpeaker> create(Timeline& timeline, const std::string& path);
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

}  // namespace zarkoven
