// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// SDL2 is opened at run time, the first time sound or the window needs it, so
// that a silent game in a terminal never maps it (or the display and sound
// server libraries it pulls in). The code that uses SDL is compiled against
// its headers for the types and binds each function it calls by name.

namespace zarkoven::sdl {

// Opens the SDL2 library once; false when it is not installed.
bool load();

// The address of an SDL function, or nullptr (also when the library is
// missing).
void* symbol(const char* name);

// Binds `function` to the SDL function of that name; false when there is none.
template <typename F>
bool bind(F*& function, const char* name) {
  function = reinterpret_cast<F*>(symbol(name));
  return function != nullptr;
}

}  // namespace zarkoven::sdl
