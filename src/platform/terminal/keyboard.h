// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace zarkoven {

// The bytes the terminal has sent and the keys decoded from them, in the order
// they came. Reports of the terminal are dropped on the way, and so is a
// bracketed paste, which counts as one key unknown to the game.
class KeyBuffer {
 public:
  explicit KeyBuffer(bool utf8, std::vector<terminal_text::KeyString> entryKeys = {})
      : decoder_(utf8, std::move(entryKeys)) {}

  void add(std::string_view bytes) { bytes_.append(bytes); }
  // The next key without taking it. A sequence that has only begun waits for
  // the rest.
  const std::string* peek();
  std::optional<std::string> take();
  // The start of a key's sequence, or a paste, has come and its rest has not.
  bool awaitsRest() const { return pasting_ || from_ < bytes_.size(); }
  bool pasting() const { return pasting_; }
  // No more bytes will come for what awaits its rest: a sequence cut short is
  // taken as it stands, a paste whose end never came is over.
  void stopAwaiting();
  // Drops the keys typed ahead. A paste in progress stays one, so that the
  // rest of it is dropped too when it comes.
  void clear();

 private:
  // Decodes what follows the bytes already taken; false when it must wait.
  bool decodeNext(bool moreMayCome);

  terminal_text::KeyDecoder decoder_;
  std::string bytes_;
  std::size_t from_ = 0;  // bytes_ before it are decoded
  std::size_t seen_ = 0;  // what the decoder found unfinished at from_
  bool pasting_ = false;
  std::deque<std::string> keys_;
};

}  // namespace zarkoven
