// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Real files for the tests of the file access and of the save on disk.

#include <dirent.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace zarkoven::testing {

using Bytes = std::vector<std::uint8_t>;

// The user and group nobody: where the tests run as root, their child
// processes play as nobody so that permissions count.
inline constexpr uid_t kNobody = 65534;

// Drops root for nobody, supplementary groups and all; false when any step
// fails, so that the caller ends rather than play as root.
inline bool becomeNobody() {
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// The name of a temporary file of the game's own beside the save, with its
// six letters.
inline std::string temporaryNamed(const std::string& letters) {
  return "ZARKOVEN.SAV.~zarkoven-temp~" + letters;
}

// A new, empty directory under /tmp whose name begins with `prefix`.
inline std::string makeScratchDirectory(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "_XXXXXX";
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  return pattern;
}

inline void createFile(const std::string& path, const Bytes& content) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(content.data()),
             static_cast<std::streamsize>(content.size()));
}

inline Bytes fileContent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a child process wrote, and whether it ended with status 0 (not killed,
// not blocked until its alarm).
struct ChildOutput {
  std::string text;
  bool finished = false;
};

// Runs `body` in a child process, with the descriptor of a pipe to write to;
// `body` ends the child with _exit().
inline ChildOutput inChildProcess(const std::function<void(int out)>& body) {
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  const pid_t child = fork();
  EXPECT_GE(child, 0) << "no child process";
  if (child < 0) {
    close(out[0]);
    close(out[1]);
    return {};
  }
  if (child == 0) {
    close(out[0]);
    body(out[1]);
    _exit(1);
  }
  close(out[1]);
  ChildOutput result;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.text.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

// The names in a directory, sorted, without "." and "..".
inline std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zarkoven::testing
