// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/system/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zarkoven {
namespace {

// O_NONBLOCK keeps a FIFO or a device put in place after the check from
// holding the game up; plain files ignore it.
constexpr int kOpenFlags = O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr mode_t kFileMode = 0644;
// Between the save's name and the six letters of a temporary file: a name no
// player gives a copy of the save, so the clean-up never takes one of theirs
// ("ZARKOVEN.SAV.backup", ".copia1") for a leftover.
constexpr std::string_view kTemporaryMarker = ".~zarkoven-temp~";
constexpr std::size_t kTemporaryLetters = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Repeats a call that a signal interrupted until it gives its own answer: on a
// FUSE or network file system any call can be interrupted, fsync() and stat()
// too. A failed call gives -1, or a null pointer.
template <typename Call>
auto retrying(Call call) {
  decltype(call()) result;
  bool failed;
  do {
    result = call();
    if constexpr (std::is_pointer_v<decltype(result)>) {
      failed = result == nullptr;
    } else {
      failed = result == -1;
    }
  } while (failed && errno == EINTR);
  return result;
}

int openRetrying(const char* name, int flags, mode_t mode) {
  return retrying([&] { return ::open(name, flags, mode); });
}

// 0 or the errno of a call that returns -1 on failure, retried when interrupted.
template <typename Call>
int errorOf(Call call) {
  return retrying(call) == 0 ? 0 : errno;
}

int lockRetrying(int fd, int operation) {
  return errorOf([&] { return ::flock(fd, operation | LOCK_NB); });
}

// True for the answer of a file system that keeps no locks at all: NFS
// without its lock daemon (ENOLCK), or one that has no flock() (ENOSYS,
// EOPNOTSUPP).
bool offersNoLocks(int error) { return error == ENOLCK || error == ENOSYS || error == EOPNOTSUPP; }

// Takes the lock where the file system keeps locks. Where it keeps none, no
// other game can hold one either: the save and the load go on without, as
// safe as the rename makes them (a load reads the old save or the new one,
// never a part of either).
int lockWherePossible(int fd, int operation) {
  const int error = lockRetrying(fd, operation);
  return offersNoLocks(error) ? 0 : error;
}

int fileStatus(int fd, struct stat& info) {
  return errorOf([&] { return ::fstat(fd, &info); });
}

// The status of `name` in the directory `dirFd` (AT_FDCWD: the current one);
// `flags` AT_SYMLINK_NOFOLLOW for the link itself.
int nameStatus(int dirFd, const char* name, struct stat& info, int flags) {
  return errorOf([&] { return ::fstatat(dirFd, name, &info, flags); });
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `path` still names the file open as `fd`.
bool stillNamed(const std::string& path, int fd) {
  struct stat named{};
  struct stat open{};
  return nameStatus(AT_FDCWD, path.c_str(), named, AT_SYMLINK_NOFOLLOW) == 0 &&
         fileStatus(fd, open) == 0 && sameFile(named, open);
}

bool isLeftoverName(const std::string& name, const std::string& prefix) {
  const std::size_t letters = prefix.size() + kTemporaryMarker.size();
  if (name.size() != letters + kTemporaryLetters) return false;
  if (name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(prefix.size(), kTemporaryMarker.size(), kTemporaryMarker) != 0) {
    return false;
  }
  for (std::size_t i = letters; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

// The path of the file open as `fd` under `name`: the name itself, or where
// its symbolic links lead.
int resolvedPath(const std::string& name, int fd, std::string& path) {
  struct stat link{};
  if (int e = nameStatus(AT_FDCWD, name.c_str(), link, AT_SYMLINK_NOFOLLOW)) return e;
  if (!S_ISLNK(link.st_mode)) {
    path = name;
    return 0;
  }
  char* resolved = retrying([&] { return ::realpath(name.c_str(), nullptr); });
  if (resolved == nullptr) return errno;
  path = resolved;
  std::free(resolved);
  // The link was changed between the open and now: another program is at work.
  return stillNamed(path, fd) ? 0 : EWOULDBLOCK;
}

// Repeats a positioned read or write from offset 0 until every byte has moved,
// the file ends (or the disk takes no more: `done` is then short) or a call
// fails with anything but an interruption.
template <typename Byte, typename Transfer>
int transferAll(std::span<Byte> data, std::size_t& done, Transfer transfer) {
  done = 0;
  while (done < data.size()) {
    const ssize_t n = transfer(data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

int PosixFiles::open(const std::string& name, Use use, Handle& handle) {
  handle = -1;
  struct stat info{};
  if (nameStatus(AT_FDCWD, name.c_str(), info, 0) == 0 && !S_ISREG(info.st_mode)) return EINVAL;
  int fd = openRetrying(name.c_str(), O_RDWR | kOpenFlags, kFileMode);
  if (fd < 0 && use == Use::Load && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    fd = openRetrying(name.c_str(), O_RDONLY | kOpenFlags, kFileMode);
  }
  if (fd < 0) return errno;
  auto fail = [fd](int error) {
    ::close(fd);
    return error;
  };
  if (int e = fileStatus(fd, info)) return fail(e);
  if (!S_ISREG(info.st_mode)) return fail(EINVAL);
  if (int e = lockWherePossible(fd, use == Use::Save ? LOCK_EX : LOCK_SH)) return fail(e);
  std::string path;
  if (int e = resolvedPath(name, fd, path)) return fail(e);
  handle = fd;
  paths_[fd] = std::move(path);
  return 0;
}

int PosixFiles::length(Handle handle, std::int64_t& bytes) {
  struct stat info{};
  if (int e = fileStatus(handle, info)) return e;
  bytes = info.st_size;
  return 0;
}

int PosixFiles::read(Handle handle, std::span<std::uint8_t> data, std::size_t& done) {
  return transferAll(data, done, [handle](std::uint8_t* at, std::size_t size, off_t offset) {
    return ::pread(handle, at, size, offset);
  });
}

int PosixFiles::write(Handle handle, std::span<const std::uint8_t> data, std::size_t& done) {
  return transferAll(data, done, [handle](const std::uint8_t* at, std::size_t size, off_t offset) {
    return ::pwrite(handle, at, size, offset);
  });
}

int PosixFiles::truncate(Handle handle, std::int64_t bytes) {
  return errorOf([&] { return ::ftruncate(handle, static_cast<off_t>(bytes)); });
}

int PosixFiles::sync(Handle handle) {
  return errorOf([&] { return ::fsync(handle); });
}

int PosixFiles::close(Handle handle) {
  paths_.erase(handle);
  // Linux releases the descriptor even when close() fails, so it is never
  // retried; the error still tells that the data may not have been written.
  return ::close(handle) == 0 ? 0 : errno;
}

std::string PosixFiles::directoryOf(Handle handle) const {
  auto it = paths_.find(handle);
  if (it == paths_.end()) return ".";
  const std::size_t slash = it->second.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : it->second.substr(0, slash);
}

int PosixFiles::createTemporary(Handle beside, const std::string& prefix, Handle& temporary) {
  temporary = -1;
  struct stat old{};
  if (int e = fileStatus(beside, old)) return e;
  // A rename would leave the other names with the old save.
  if (old.st_nlink > 1) return EMLINK;
  static std::mt19937_64 engine{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  const std::string directory = directoryOf(beside) + "/";
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    std::string path =
        directory + prefix + std::string(kTemporaryMarker) + std::string(kTemporaryLetters, 'X');
    for (std::size_t i = path.size() - kTemporaryLetters; i < path.size(); ++i) {
      path[i] = kLetters[pick(engine)];
    }
    // O_EXCL makes the name ours alone; the lock shows that it is in use.
    const int fd = openRetrying(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = errno;
      continue;
    }
    // Another game's clean-up may have taken the new file for a leftover
    // before the lock: then it is gone, and another name is tried. Without
    // locks no clean-up takes it (see removeLeftovers).
    if (lockWherePossible(fd, LOCK_EX) != 0 || !stillNamed(path, fd)) {
      ::close(fd);
      continue;
    }
    auto fail = [&](int e) {
      retrying([&] { return ::unlink(path.c_str()); });
      ::close(fd);
      return e;
    };
    struct stat made{};
    if (int e = fileStatus(fd, made)) return fail(e);
    // Only what differs is set: a file system without owners or modes (FAT)
    // refuses the calls even where the new file already has what the old one
    // has.
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        errorOf([&] {
          return ::fchown(fd, made.st_uid == old.st_uid ? static_cast<uid_t>(-1) : old.st_uid,
                          made.st_gid == old.st_gid ? static_cast<gid_t>(-1) : old.st_gid);
        }) != 0) {
      return fail(EPERM);
    }
    // A change of owner clears the set-id bits, so the mode comes after it.
    if (int e = fileStatus(fd, made)) return fail(e);
    if ((made.st_mode & 07777) != (old.st_mode & 07777)) {
      if (int e = errorOf([&] { return ::fchmod(fd, old.st_mode & 07777); })) return fail(e);
    }
    temporary = fd;
    paths_[fd] = std::move(path);
    return 0;
  }
  return error;
}

int PosixFiles::replace(Handle temporary, Handle target) {
  auto from = paths_.find(temporary);
  auto to = paths_.find(target);
  if (from == paths_.end() || to == paths_.end()) return EBADF;
  if (int e = errorOf([&] { return ::rename(from->second.c_str(), to->second.c_str()); })) {
    return e;
  }
  from->second = to->second;
  return 0;
}

int PosixFiles::discard(Handle temporary) {
  auto it = paths_.find(temporary);
  int error = it == paths_.end() ? EBADF : 0;
  if (error == 0 && stillNamed(it->second, temporary)) {
    error = errorOf([&] { return ::unlink(it->second.c_str()); });
  }
  const int closeError = close(temporary);
  return error ? error : closeError;
}

int PosixFiles::removeLeftovers(Handle beside, const std::string& prefix) {
  // A temporary file takes the save's owner, which is not the player's where
  // root saves for another user.
  struct stat save{};
  if (int e = fileStatus(beside, save)) return e;
  const int listed =
      openRetrying(directoryOf(beside).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (listed < 0) return errno;
  DIR* directory = ::fdopendir(listed);
  if (directory == nullptr) {
    const int error = errno;
    ::close(listed);
    return error;
  }
  const int dirFd = ::dirfd(directory);
  int error = 0;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (!isLeftoverName(name, prefix)) continue;
    struct stat named{};
    if (nameStatus(dirFd, name.c_str(), named, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(named.st_mode) || (named.st_uid != ::geteuid() && named.st_uid != save.st_uid)) {
      continue;
    }
    const int fd = retrying([&] {
      return ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    });
    if (fd < 0) continue;
    // A game still writing it holds its lock; and the name must still be the
    // file that was locked. Where the file system keeps no locks, a file in
    // use cannot be told from a leftover, and each stays.
    struct stat locked{};
    if (lockRetrying(fd, LOCK_EX) == 0 && fileStatus(fd, locked) == 0 &&
        nameStatus(dirFd, name.c_str(), named, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(named, locked)) {
      const int removed = errorOf([&] { return ::unlinkat(dirFd, name.c_str(), 0); });
      if (error == 0) error = removed;
    }
    ::close(fd);
  }
  ::closedir(directory);
  return error;
}

int PosixFiles::syncDirectory(Handle beside) {
  const int fd = openRetrying(directoryOf(beside).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  const int error = errorOf([&] { return ::fsync(fd); });
  ::close(fd);
  return error;
}

}  // namespace zarkoven
