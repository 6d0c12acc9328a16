// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace zarkoven {

// The terminal at `fd` (standard input or output) opened again for `access`
// (O_RDONLY, O_WRONLY) as a non-blocking description of the game's own, so
// that the shell's stays as it was: through /proc, or else by the terminal's
// name. -1 when neither opens.
int openOwnDescriptor(int fd, int access);

}  // namespace zarkoven
