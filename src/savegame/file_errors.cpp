// SPDX-License-Identifier: GPL-2.0-or-later
#include "savegame/file_errors.h"

#include <cerrno>
#include <string>

#include "console/boxes.h"
#include "savegame/yes_no_box.h"

namespace zarkoven {

bool isOutOfSpace(int errnum) { return errnum == ENOSPC || errnum == EDQUOT; }

bool cannotReplace(int errnum) {
  switch (errnum) {
    // A mount point (a file bound over the save), or another file system.
    case EBUSY:
    case EXDEV:
    // A file system that does not rename, or a directory that refuses it.
    case ENOSYS:
    case EOPNOTSUPP:
    case EPERM:
    case EACCES:
      return true;
    default:
      return false;
  }
}

int errorCode(int errnum, FileStage stage) {
  // The disk is full (a short write is reported as ENOSPC), or the file has
  // reached the size limit, which the player meets as a full disk too.
  if (isOutOfSpace(errnum) || errnum == EFBIG) return 61;
  switch (errnum) {
    // Too many files are open.
    case EMFILE:
    case ENFILE:
      return 67;
    // The drive does not exist.
    case ENXIO:
    case ENODEV:
      return 68;
    // Write-protected, or locked or in use by another program.
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EWOULDBLOCK:
      return 70;
    // The drive is not ready.
    case ENOMEDIUM:
    case ETIMEDOUT:
      return 71;
    // The media cannot be read.
    case EMEDIUMTYPE:
    case EUCLEAN:
      return 72;
    // Access refused: the file cannot be opened or created.
    case EACCES:
    case EPERM:
      return 75;
    // A device error: a write fault while writing or flushing, any other
    // input/output error while opening or reading.
    case EIO:
      return stage == FileStage::Writing ? 25 : 57;
    // The path (the current directory) is not found.
    case ENOENT:
    case ENOTDIR:
      return 76;
    default:
      break;
  }
  switch (stage) {
    case FileStage::Opening:
      return 75;
    case FileStage::Reading:
      return 57;
    case FileStage::Writing:
      return 25;
  }
  return 57;
}

void showFileError(Console& console, std::string_view commandRow, int code) {
  eraseYesNoBox(console);
  MessageBox::showAndWait(console, "│ OCORREU UM ERRO AO │", commandRow);
  MessageBox::showAndWait(console, "│ CODIGO DO ERRO:    │",
                          MessageRow::composed(std::to_string(code)));
}

}  // namespace zarkoven
