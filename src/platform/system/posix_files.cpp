#include "platform/system/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

namespace zarkoven {
namespace {

constexpr int kOpenFlags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
constexpr mode_t kFileMode = 0644;

int openRetrying(const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int PosixFiles::open(const std::string& name, Handle& handle) {
  handle = openRetrying(name.c_str(), kOpenFlags, kFileMode);
  return handle < 0 ? errno : 0;
}

int PosixFiles::length(Handle handle, std::int64_t& bytes) {
  struct stat info {};
  if (::fstat(handle, &info) != 0) return errno;
  bytes = info.st_size;
  return 0;
}

int PosixFiles::read(Handle handle, std::span<std::uint8_t> data, std::size_t& done) {
  done = 0;
  while (done < data.size()) {
    const ssize_t n =
        ::pread(handle, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int PosixFiles::write(Handle handle, std::span<const std::uint8_t> data, std::size_t& done) {
  done = 0;
  while (done < data.size()) {
    const ssize_t n =
        ::pwrite(handle, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int PosixFiles::sync(Handle handle) { return ::fsync(handle) == 0 ? 0 : errno; }

int PosixFiles::close(Handle handle) {
  // Linux releases the descriptor even when close() fails, so it is never
  // retried; the error still tells that the data may not have been written.
  return ::close(handle) == 0 ? 0 : errno;
}

int PosixFiles::createTemporary(const std::string& prefix, Handle& handle, std::string& name) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 engine{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  // O_EXCL makes the name ours alone, and unlike mkstemp's 0600 the mode then
  // honours the umask as for the save file itself.
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    std::string candidate = prefix + ".XXXXXX";
    for (std::size_t i = prefix.size() + 1; i < candidate.size(); ++i) {
      candidate[i] = kLetters[pick(engine)];
    }
    handle = openRetrying(candidate.c_str(), kOpenFlags | O_EXCL, kFileMode);
    if (handle >= 0) {
      name = std::move(candidate);
      return 0;
    }
    error = errno;
  }
  return error;
}

int PosixFiles::rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFiles::remove(const std::string& name) { return ::unlink(name.c_str()) == 0 ? 0 : errno; }

int PosixFiles::syncDirectory() {
  const int fd = openRetrying(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  int error = ::fsync(fd) == 0 ? 0 : errno;
  // Some file systems cannot sync a directory and say so with EINVAL; there is
  // nothing more to be done there, and the save must not fail for it.
  if (error == EINVAL) error = 0;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace zarkoven
