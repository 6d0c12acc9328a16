// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sdl/sdl_library.h"

#include <dlfcn.h>

namespace zarkoven::sdl {
namespace {

Functions bindAll() {
  Functions f;
  // The soname of SDL 2 on every distribution; the unversioned name is a
  // development link that players need not have.
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) library = dlopen("libSDL2.so", RTLD_NOW | RTLD_LOCAL);
  if (!library) return f;
#define ZARKOVEN_SDL_BIND(name) f.name = reinterpret_cast<decltype(f.name)>(dlsym(library, #name));
#define ZARKOVEN_SDL_BOUND(name) &&f.name != nullptr
  ZARKOVEN_SDL_COMMON_FUNCTIONS(ZARKOVEN_SDL_BIND)
  ZARKOVEN_SDL_AUDIO_FUNCTIONS(ZARKOVEN_SDL_BIND)
  ZARKOVEN_SDL_VIDEO_FUNCTIONS(ZARKOVEN_SDL_BIND)
  ZARKOVEN_SDL_PAD_FUNCTIONS(ZARKOVEN_SDL_BIND)
  ZARKOVEN_SDL_OPTIONAL_FUNCTIONS(ZARKOVEN_SDL_BIND)
  const bool common = true ZARKOVEN_SDL_COMMON_FUNCTIONS(ZARKOVEN_SDL_BOUND);
  f.audio = common ZARKOVEN_SDL_AUDIO_FUNCTIONS(ZARKOVEN_SDL_BOUND);
  f.video = common ZARKOVEN_SDL_VIDEO_FUNCTIONS(ZARKOVEN_SDL_BOUND);
  f.pads = f.video ZARKOVEN_SDL_PAD_FUNCTIONS(ZARKOVEN_SDL_BOUND);
#undef ZARKOVEN_SDL_BOUND
#undef ZARKOVEN_SDL_BIND
  return f;
}

}  // namespace

const Functions& functions() {
  static const Functions bound = bindAll();
  return bound;
}

}  // namespace zarkoven::sdl
