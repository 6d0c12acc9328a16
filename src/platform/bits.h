// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstring>
#include <type_traits>

namespace zarkoven {

// The bits of a value taken as another type of the same size, as
// std::bit_cast does; not every standard library the game is built with
// (the browser's among them) has that yet.
template <class To, class From>
To bitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

}  // namespace zarkoven
