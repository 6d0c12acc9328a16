// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/window_watcher.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include "platform/system/signals.h"

namespace zarkoven::window {
namespace {

constexpr char kStop = 's';
constexpr char kFiles = 'f';

void drain(int fd) {
  char buffer[4096];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

bool Watcher::start(PushEvent push) {
  if (pipe2(control_, O_CLOEXEC) != 0) return false;
  wake_ = signals::wakeDescriptor();
  // The signals stay for the main thread, which honours them.
  const signals::BlockedForNewThreads blocked;
  thread_ = std::thread([this, push] { run(push); });
  return true;
}

void Watcher::stop() {
  if (thread_.joinable()) {
    [[maybe_unused]] const ssize_t n = write(control_[1], &kStop, 1);
    thread_.join();
  }
  for (int& fd : control_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void Watcher::watchFiles(const std::vector<std::string>& files) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (files == files_) return;
    files_ = files;
  }
  if (thread_.joinable()) [[maybe_unused]]
    const ssize_t n = write(control_[1], &kFiles, 1);
}

void Watcher::run(PushEvent push) {
  const auto tell = [push](Code code) {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    event.user.code = code;
    push(&event);
  };
  // Not there in a container, where no device comes either.
  int devices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (devices >= 0 && inotify_add_watch(devices, "/dev/input",
                                        IN_CREATE | IN_ATTRIB | IN_DELETE | IN_MOVED_TO) < 0) {
    close(devices);
    devices = -1;
  }
  // Each device file the watcher holds open, and those that went (a pad
  // pulled out) and are no longer polled until the window lets them go.
  std::map<std::string, int> open;
  std::set<std::string> gone;
  const auto follow = [&] {
    std::vector<std::string> wanted;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      wanted = files_;
    }
    for (auto it = open.begin(); it != open.end();) {
      if (std::find(wanted.begin(), wanted.end(), it->first) == wanted.end()) {
        close(it->second);
        gone.erase(it->first);
        it = open.erase(it);
      } else {
        ++it;
      }
    }
    for (const std::string& file : wanted) {
      if (open.count(file)) continue;
      // Its own reading of the device, apart from SDL's: what it reads
      // here only wakes the window.
      const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) open[file] = fd;
    }
  };
  for (;;) {
    // A negative descriptor is passed over by poll.
    std::vector<pollfd> fds = {{wake_, POLLIN, 0}, {control_[0], POLLIN, 0}};
    if (devices >= 0) fds.push_back({devices, POLLIN, 0});
    std::vector<std::string> polled;
    for (const auto& [file, fd] : open) {
      if (gone.count(file)) continue;
      fds.push_back({fd, POLLIN, 0});
      polled.push_back(file);
    }
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[1].revents) {
      char command[64];
      const ssize_t n = read(control_[0], command, sizeof command);
      if (n <= 0 || std::find(command, command + n, kStop) != command + n) break;
      follow();
      continue;
    }
    if (fds[0].revents) {
      signals::drainWakes();
      tell(kSignal);
    }
    std::size_t at = 2;
    if (devices >= 0 && fds[at++].revents) {
      drain(devices);
      tell(kDevices);
    }
    bool input = false;
    for (std::size_t i = 0; i < polled.size(); ++i, ++at) {
      if (!fds[at].revents) continue;
      if (fds[at].revents & (POLLERR | POLLHUP | POLLNVAL)) {
        gone.insert(polled[i]);
      } else {
        drain(fds[at].fd);
      }
      input = true;
    }
    if (input) tell(kPadInput);
  }
  for (const auto& [file, fd] : open) close(fd);
  if (devices >= 0) close(devices);
}

}  // namespace zarkoven::window
