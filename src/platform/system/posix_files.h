#pragma once

#include "platform/platform.h"

namespace zarkoven {

// File access with the POSIX calls. Names are used as given, so a plain name is
// a file in the current directory. Interrupted calls are repeated; every other
// failure is returned as its errno.
class PosixFiles : public FileAccess {
 public:
  // Never follows a symbolic link in place of the file.
  int open(const std::string& name, Handle& handle) override;
  int length(Handle handle, std::int64_t& bytes) override;
  // Reads until the buffer is full or the file ends.
  int read(Handle handle, std::span<std::uint8_t> data, std::size_t& done) override;
  // Writes until every byte is written, a write makes no progress (then `done`
  // is short and 0 is returned: the disk is full) or a write fails (its errno,
  // with `done` counting what was written before).
  int write(Handle handle, std::span<const std::uint8_t> data, std::size_t& done) override;
  int sync(Handle handle) override;
  int close(Handle handle) override;
  // The name is `prefix` + "." + six random letters and digits; the file has
  // mode 0644 less the umask, like any file the game creates.
  int createTemporary(const std::string& prefix, Handle& handle, std::string& name) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& name) override;
  int syncDirectory() override;
};

}  // namespace zarkoven
