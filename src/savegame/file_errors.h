// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string_view>

#include "console/console.h"

namespace zarkoven {

// The part of the file access that failed. An I/O error, and any errno that
// names no particular failure, gets the code of its part: 75 (57 for an I/O
// error) when the file cannot be opened or created, 57 when it cannot be
// read, 25 (a write fault) when it cannot be written or flushed.
enum class FileStage { Opening, Reading, Writing };

// The code the player sees for a failed file operation.
int errorCode(int errnum, FileStage stage);

// True for a disk or a quota that is full: a new file cannot be made or filled,
// but an earlier save can still be overwritten where it lies. A file-size
// limit (EFBIG) has the same code but is not: it would stop a write in place
// part of the way, over the earlier save.
bool isOutOfSpace(int errnum);

// True when a new file cannot be renamed over the save although the save
// itself may be written: it is a mount point of its own (a bind mount), lies
// on another file system, or the file system does not rename over a file.
bool cannotReplace(int errnum);

// The error path of saving and loading: erases the yes/no box, then tells
// which command failed and the code, each message acknowledged with a key.
void showFileError(Console& console, std::string_view commandRow, int code);

}  // namespace zarkoven
