// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string_view>

namespace zarkoven::terminal_output {

// Standard output, where the terminal's bytes go. On a terminal it is opened
// again, non-blocking, as a description of the game's own (the shell's stays
// as it was): a terminal that stops reading (a stalled link, Ctrl-S in an outer
// program) then holds the game only until a signal comes.
void open();

enum class Written {
  All,
  Interrupted,  // a termination signal came meanwhile; the rest was dropped
  TimedOut,     // the game is ending and the terminal took nothing in time
  Failed,       // the write failed; firstError() says why
};

// Writes the bytes, waiting while the terminal takes none. Once a termination
// is pending (the cleanup's own writes) the wait is bounded, so that the game
// still ends when the terminal never reads again.
Written write(std::string_view bytes);
// The errno of the first write that failed, 0 while none has.
int firstError();

}  // namespace zarkoven::terminal_output
