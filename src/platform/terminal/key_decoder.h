// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace zarkoven::terminal_text {

// What the bytes at the front of the input hold.
struct Decoded {
  enum class Kind {
    Key,         // `key`, from the first `length` bytes
    Report,      // the first `length` bytes are a report of the terminal: no key
    PasteStart,  // the first `length` bytes begin a bracketed paste
    Incomplete,  // the start of a sequence whose rest has not arrived yet; its
                 // first `length` bytes need not be read again (see decode)
  };
  Kind kind = Kind::Incomplete;
  std::size_t length = 0;
  std::string key;
};

// The bytes a key sends on one terminal, as its terminfo entry names them,
// and the game's key string for them.
struct KeyString {
  std::string bytes;
  std::string key;
};

// The terminfo capabilities that name keys, with the game's key for each, in
// the order in which they win where an entry gives two of them the same bytes
// (a Wyse 60's Left and Backspace are both ^H: the game knows only Left).
struct KeyCapability {
  std::string_view name;
  std::string key;
};
const std::vector<KeyCapability>& keyCapabilities();

// Within a bracketed paste: `length` bytes belong to it, its end included
// when `ended`; the bytes after them, if any, may be the start of its end.
struct PasteScan {
  std::size_t length = 0;
  bool ended = false;
};

class KeyDecoder {
 public:
  // `entryKeys` are the terminal's own key strings; they win over the ANSI
  // forms and the control characters where both could be meant (an ADM-3A's
  // Down is a line feed, not Enter). Strings that are a printable character
  // or a lone Escape, or longer than any sequence, are left out.
  explicit KeyDecoder(bool utf8, std::vector<KeyString> entryKeys = {});

  // Decodes the first key of the input. While `moreMayCome`, a sequence cut
  // short is Incomplete; once no byte has followed in time it is taken as it
  // stands, as the keys typed one by one (a lone ESC is Escape). The same
  // bytes decode to the same keys whether they arrived together (typed ahead)
  // or one at a time. `utf8` says how the bytes of a character beyond ASCII
  // are encoded; otherwise each such byte is a key of its own, unknown to the
  // game. `seen` is the length of the Incomplete that an earlier call gave
  // for the same start, so that a long sequence is not read again from its
  // start for every byte that comes.
  Decoded decode(std::string_view input, bool moreMayCome, std::size_t seen = 0) const;

  // The bytes of a paste up to and including its end.
  PasteScan scanPaste(std::string_view input) const;

 private:
  bool entryKeyAt(std::string_view input, bool moreMayCome, Decoded& decoded) const;
  Decoded decodeEscape(std::string_view input, bool moreMayCome, std::size_t seen) const;

  bool utf8_;
  // 8-bit CSI and SS3 (0x9B, 0x8F): in UTF-8 these bytes are no character, and
  // outside it only a terminal whose entry sends them says they are no letter.
  bool eightBitControls_;
  std::vector<KeyString> entryKeys_;
  // The entry keys by their first byte.
  std::array<std::vector<std::size_t>, 256> entryKeysFrom_;
};

}  // namespace zarkoven::terminal_text
