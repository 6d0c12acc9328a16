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
  bool common = true;
  bool audio = true;
  bool video = true;
#define ZARKOVEN_SDL_BIND(name, part)                                 \
  f.name = reinterpret_cast<decltype(f.name)>(dlsym(library, #name)); \
  part = part && f.name != nullptr;
#define ZARKOVEN_SDL_BIND_COMMON(name) ZARKOVEN_SDL_BIND(name, common)
#define ZARKOVEN_SDL_BIND_AUDIO(name) ZARKOVEN_SDL_BIND(name, audio)
#define ZARKOVEN_SDL_BIND_VIDEO(name) ZARKOVEN_SDL_BIND(name, video)
#define ZARKOVEN_SDL_BIND_OPTIONAL(name) \
  f.name = reinterpret_cast<decltype(f.name)>(dlsym(library, #name));
  ZARKOVEN_SDL_COMMON_FUNCTIONS(ZARKOVEN_SDL_BIND_COMMON)
  ZARKOVEN_SDL_AUDIO_FUNCTIONS(ZARKOVEN_SDL_BIND_AUDIO)
  ZARKOVEN_SDL_VIDEO_FUNCTIONS(ZARKOVEN_SDL_BIND_VIDEO)
  ZARKOVEN_SDL_OPTIONAL_FUNCTIONS(ZARKOVEN_SDL_BIND_OPTIONAL)
#undef ZARKOVEN_SDL_BIND_OPTIONAL
#undef ZARKOVEN_SDL_BIND_VIDEO
#undef ZARKOVEN_SDL_BIND_AUDIO
#undef ZARKOVEN_SDL_BIND_COMMON
#undef ZARKOVEN_SDL_BIND
  f.audio = common && audio;
  f.video = common && video;
  return f;
}

}  // namespace

const Functions& functions() {
  static const Functions bound = bindAll();
  return bound;
}

}  // namespace zarkoven::sdl
