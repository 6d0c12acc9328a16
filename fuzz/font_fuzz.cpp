// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as the window's font file, read through the real font reader:
// plain or gzip-compressed, PSF1 or PSF2, with or without a Unicode table.
// Either a font comes back or a phrase says why none did; nothing is read
// outside the data.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/raster/font.h"
#include "require.h"

namespace {

// The reader takes a path to a regular file (and unpacks gzip through zlib);
// a memory file is one, without touching the disk.
void loadOnce(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("font", MFD_CLOEXEC);
  require(fd >= 0, "no memory file");
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    require(n > 0, "the memory file took no bytes");
    done += static_cast<std::size_t>(n);
  }
  std::string error;
  const std::optional<zarkoven::raster::Font> font =
      zarkoven::raster::loadFont("/proc/self/fd/" + std::to_string(fd), error);
  close(fd);
  require(font.has_value() || !error.empty(), "no font and no reason");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  loadOnce(data, size);
  return 0;
}
