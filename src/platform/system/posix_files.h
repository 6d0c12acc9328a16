// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <map>
#include <string>

#include "platform/platform.h"

namespace zarkoven {

// File access with the POSIX calls. Names are used as given, so a plain name is
// a file in the current directory. Interrupted calls are repeated; every other
// failure is returned as its errno. The holds of FileAccess are flock() locks,
// which every game takes, so that one game never reads or removes what another
// is still writing; on a file system that keeps no locks (NFS without its lock
// daemon) the files are used without them.
class PosixFiles : public FileAccess {
 public:
  int open(const std::string& name, Use use, Handle& handle) override;
  int length(Handle handle, std::int64_t& bytes) override;
  // Reads until the buffer is full or the file ends.
  int read(Handle handle, std::span<std::uint8_t> data, std::size_t& done) override;
  // Writes until every byte is written, a write makes no progress (then `done`
  // is short and 0 is returned: the disk is full) or a write fails (its errno,
  // with `done` counting what was written before).
  int write(Handle handle, std::span<const std::uint8_t> data, std::size_t& done) override;
  int truncate(Handle handle, std::int64_t bytes) override;
  int sync(Handle handle) override;
  int close(Handle handle) override;
  int createTemporary(Handle beside, const std::string& prefix, Handle& temporary) override;
  int replace(Handle temporary, Handle target) override;
  int discard(Handle temporary) override;
  // The temporary files are named `prefix`, ".~zarkoven-temp~" and six letters
  // or digits. Only plain files of that name, owned by this user or by the
  // save's owner, are removed, and only those whose lock can be taken.
  int removeLeftovers(Handle beside, const std::string& prefix) override;
  int syncDirectory(Handle beside) override;

 private:
  std::string directoryOf(Handle handle) const;

  // The path of each open file, through any symbolic link, for the files made
  // beside it and the rename over it.
  std::map<Handle, std::string> paths_;
};

}  // namespace zarkoven
