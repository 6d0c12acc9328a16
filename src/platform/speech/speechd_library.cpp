// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/speech/speechd_library.h"

#include <dlfcn.h>

namespace zarkoven::speech {
namespace {

template <typename Function>
bool bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

Functions bindAll() {
  Functions f;
  // The soname alone: the unversioned name is a development link that players
  // need not have.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!library) return f;
  // Each is bound, even after one is missing.
  const bool all[] = {bind(library, "spd_open2", f.open2),
                      bind(library, "spd_close", f.close),
                      bind(library, "spd_say", f.say),
                      bind(library, "spd_cancel", f.cancel),
                      bind(library, "spd_set_language", f.setLanguage),
                      bind(library, "spd_set_punctuation", f.setPunctuation)};
  f.bound = true;
  for (const bool bound : all) f.bound = f.bound && bound;
  return f;
}

}  // namespace

const Functions& functions() {
  static const Functions bound = bindAll();
  return bound;
}

}  // namespace zarkoven::speech
