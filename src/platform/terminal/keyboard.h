#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace zarkoven {

// The bytes the terminal has sent and the keys decoded from them, in the order
// they came. Reports of the terminal are dropped on the way.
class KeyBuffer {
 public:
  explicit KeyBuffer(bool utf8) : utf8_(utf8) {}

  void add(std::string_view bytes) { bytes_.append(bytes); }
  // The next key without taking it. While `moreMayCome`, a sequence that has
  // only begun waits for the rest; otherwise it is taken as it stands.
  const std::string* peek(bool moreMayCome);
  std::optional<std::string> take(bool moreMayCome);
  // Bytes are waiting that may yet become a key.
  bool holdsPart() const { return !bytes_.empty(); }
  void clear();

 private:
  bool utf8_;
  std::string bytes_;
  std::deque<std::string> keys_;
};

}  // namespace zarkoven
