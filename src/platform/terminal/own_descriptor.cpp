// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/own_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace zarkoven {

// Reopens a descriptor by path, because a dup would share its O_NONBLOCK flag with the original.
int openOwnDescriptor(int fd, int access) {
  const int flags = access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  const std::string again = "/proc/self/fd/" + std::to_string(fd);
  int own = ::open(again.c_str(), flags);
  if (own < 0) {
    // Without a name from ttyname, the -1 of the first open stands.
    if (const char* name = ttyname(fd)) own = ::open(name, flags);
  }
  return own;
}

}  // namespace zarkoven
