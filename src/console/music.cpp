// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/music.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace zarkoven {
namespace {

// Turns a tune's text into tones, each a frequency with a duration in seconds. The composer reads
// one command letter at a time and the parser takes the number behind it, both advancing the same
// position. Tempo, octave and length commands produce no tone; they change settings that later
// notes and pauses use.
struct Parser {
  std::string_view text;
  std::size_t pos = 0;

  [[noreturn]] void fail(const std::string& what) const {
    throw std::invalid_argument("tune \"" + std::string(text) + "\": " + what + " at position " +
                                std::to_string(pos + 1));
  }

  bool atDigit() const { return pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; }

  int number(int low, int high, char command) {
    if (!atDigit()) fail(std::string("a number must follow '") + command + "'");
    int value = 0;
    while (atDigit()) {
      value = value * 10 + (text[pos] - '0');
      // Tested after each digit, so value never passes 10009 and cannot overflow, however long the
      // number is.
      if (value > 1000) fail("number too large");
      ++pos;
    }
    if (value < low || value > high) {
      fail(std::string("'") + command + "' takes " + std::to_string(low) + "-" +
           std::to_string(high) + ", not " + std::to_string(value));
    }
    return value;
  }
};

constexpr int kSemitoneOfNote[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G

}  // namespace

float noteFrequency(int octave, int semitone) {
  // Semitones from A of octave 4. The semitone may leave 0-11: a sharpened B in octave 3 gives -12
  // + 3 = -9, the same pitch as C in octave 4.
  const double steps = (octave - 4) * 12 + (semitone - 9);
  return static_cast<float>(440.0 * std::pow(2.0, steps / 12.0));
}

double noteSeconds(int tempo, int length) { return 240.0 / (tempo * static_cast<double>(length)); }

std::vector<Tone> MusicPlayer::compose(std::string_view text) {
  Settings s = settings_;
  std::vector<Tone> tones;
  Parser p{text};
  while (p.pos < text.size()) {
    const char command = text[p.pos];
    const std::size_t start = p.pos;
    ++p.pos;
    switch (command) {
      case 'T':
        s.tempo = p.number(32, 255, command);
        break;
      case 'O':
        s.octave = p.number(0, 6, command);
        break;
      case 'L':
        s.length = p.number(1, 64, command);
        break;
      case 'P':
        tones.push_back({0, noteSeconds(s.tempo, p.number(1, 64, command))});
        break;
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G': {
        int semitone = kSemitoneOfNote[command - 'A'];
        if (p.pos < text.size() && (text[p.pos] == '#' || text[p.pos] == '+')) {
          ++semitone;
          ++p.pos;
        } else if (p.pos < text.size() && text[p.pos] == '-') {
          --semitone;
          ++p.pos;
        }
        const int length = p.atDigit() ? p.number(1, 64, command) : s.length;
        const double seconds = noteSeconds(s.tempo, length);
        // Normal articulation: the note sounds for 7/8 of its length.
        tones.push_back({noteFrequency(s.octave, semitone), seconds * 7 / 8});
        // The silent eighth completes the note's time: at tempo 120, length 4 gives 0.4375 s of
        // tone and 0.0625 s of rest.
        tones.push_back({0, seconds / 8});
        break;
      }
      default:
        p.pos = start;
        p.fail(std::string("unknown command '") + command + "'");
    }
  }
  // Reached only when the whole text was accepted, so a tune that throws leaves the stored
  // settings unchanged.
  settings_ = s;
  return tones;
}

}  // namespace zarkoven
