// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/keyboard.h"

namespace zarkoven {

bool KeyBuffer::decodeNext(bool moreMayCome) {
  using Kind = terminal_text::Decoded::Kind;
  const std::string_view rest = std::string_view(bytes_).substr(from_);
  std::size_t taken = 0;
  if (pasting_) {
    const terminal_text::PasteScan scan = decoder_.scanPaste(rest);
    taken = scan.length;
    pasting_ = !scan.ended;
  } else {
    terminal_text::Decoded next = decoder_.decode(rest, moreMayCome, seen_);
    if (next.kind == Kind::Incomplete) {
      seen_ = next.length;
      return false;
    }
    taken = next.length;
    if (next.kind == Kind::Key) keys_.push_back(std::move(next.key));
    if (next.kind == Kind::PasteStart) {
      keys_.push_back(keys::unknown);
      pasting_ = true;
    }
  }
  seen_ = 0;
  from_ += taken;
  // Decoded bytes are let go in large steps, so that a long run of keys costs
  // time in proportion to its length.
  if (from_ == bytes_.size()) {
    bytes_.clear();
    from_ = 0;
  } else if (from_ >= 4096 && from_ * 2 >= bytes_.size()) {
    bytes_.erase(0, from_);
    from_ = 0;
  }
  return taken > 0;
}

const std::string* KeyBuffer::peek() {
  while (keys_.empty() && from_ < bytes_.size() && decodeNext(true)) {
  }
  return keys_.empty() ? nullptr : &keys_.front();
}

std::optional<std::string> KeyBuffer::take() {
  if (!peek()) return std::nullopt;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyBuffer::stopAwaiting() {
  while (from_ < bytes_.size()) {
    if (!decodeNext(false)) break;
  }
  // What is left is a part of a paste's end, or nothing.
  pasting_ = false;
  bytes_.clear();
  from_ = 0;
  seen_ = 0;
}

void KeyBuffer::clear() {
  // Decoded first, so that a paste that began among the keys is known.
  while (peek()) keys_.pop_front();
  if (!pasting_) {
    bytes_.clear();
    from_ = 0;
    seen_ = 0;
  }
}

}  // namespace zarkoven
