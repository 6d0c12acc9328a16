// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

namespace zarkoven {

// What a player reads for the errno of opening or writing a file the game
// keeps beside the play (a sound recording, a trace): "o disco está cheio".
// ESPIPE stands for a FIFO or a socket, which take nothing written at an
// offset.
std::string writeProblemReason(int error);

}  // namespace zarkoven
