#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zarkoven::terminal_text {

// What the bytes at the front of the input hold.
struct Decoded {
  enum class Kind {
    Key,         // `key`, from the first `length` bytes
    Report,      // the first `length` bytes are a report of the terminal: no key
    Incomplete,  // the start of a sequence whose rest has not arrived yet
  };
  Kind kind = Kind::Incomplete;
  std::size_t length = 0;
  std::string key;
};

// Decodes the first key of the input. While `moreMayCome`, a sequence cut short
// is Incomplete; once no byte has followed in time it is taken as it stands (a
// lone ESC is Escape). The same bytes decode to the same keys whether they
// arrived together (typed ahead) or one at a time. `utf8` says how the bytes
// of a character beyond ASCII are encoded; otherwise each such byte is a key
// of its own, unknown to the game.
Decoded decodeKey(std::string_view input, bool moreMayCome, bool utf8);

}  // namespace zarkoven::terminal_text
