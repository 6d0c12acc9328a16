#include "platform/terminal/keyboard.h"

#include "platform/terminal/key_decoder.h"

namespace zarkoven {

const std::string* KeyBuffer::peek(bool moreMayCome) {
  using Kind = terminal_text::Decoded::Kind;
  while (keys_.empty() && !bytes_.empty()) {
    terminal_text::Decoded next = terminal_text::decodeKey(bytes_, moreMayCome, utf8_);
    if (next.kind == Kind::Incomplete) break;
    bytes_.erase(0, next.length);
    if (next.kind == Kind::Key) keys_.push_back(std::move(next.key));
  }
  return keys_.empty() ? nullptr : &keys_.front();
}

std::optional<std::string> KeyBuffer::take(bool moreMayCome) {
  if (!peek(moreMayCome)) return std::nullopt;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyBuffer::clear() {
  bytes_.clear();
  keys_.clear();
}

}  // namespace zarkoven
