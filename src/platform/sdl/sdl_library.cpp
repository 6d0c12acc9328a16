// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sdl/sdl_library.h"

#include <dlfcn.h>

namespace zarkoven::sdl {
namespace {

void* library() {
  // The soname of SDL 2 on every distribution; the unversioned name is a
  // development link that players need not have.
  static void* const handle = [] {
    void* h = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!h) h = dlopen("libSDL2.so", RTLD_NOW | RTLD_LOCAL);
    return h;
  }();
  return handle;
}

}  // namespace

bool load() { return library() != nullptr; }

void* symbol(const char* name) {
  void* handle = library();
  return handle ? dlsym(handle, name) : nullptr;
}

}  // namespace zarkoven::sdl
