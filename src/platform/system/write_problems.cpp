// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/system/write_problems.h"

#include <cerrno>
#include <cstring>

namespace zarkoven {

// Picks a short Portuguese reason for an errno, one text serving both permission errors; an errno
// with no case of its own falls back to strerror, whose wording follows the program's locale.
std::string writeProblemReason(int error) {
  switch (error) {
    case EFBIG:
      return "o limite de tamanho de arquivo foi atingido";
    case ENOSPC:
      return "o disco está cheio";
    case ENOENT:
      return "a pasta não existe";
    case EACCES:
    case EPERM:
      return "sem permissão de escrita";
    case EROFS:
      return "o disco é só de leitura";
    case EISDIR:
      return "é uma pasta";
    case ESPIPE:
      return "é um FIFO ou um socket, não um arquivo";
    default:
      return std::strerror(error);
  }
}

}  // namespace zarkoven
