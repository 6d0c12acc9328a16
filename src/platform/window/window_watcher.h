// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

union SDL_Event;

namespace zarkoven::window {

// SDL's wait wakes only for the display's events, so a thread of its own waits
// for everything else the window must answer and turns each into an SDL
// event: the signal handlers' wake-up pipe, a device coming or going under
// /dev/input, and input from the device files of the open pads (which SDL,
// told not to poll them, reads when the window wakes). An idle window then
// sleeps in SDL's wait until one of them, or a key or an expose, comes.
class Watcher {
 public:
  // What an SDL_USEREVENT from the watcher tells, in its code.
  enum Code { kSignal = 0, kDevices = 1, kPadInput = 2 };

  Watcher() = default;
  ~Watcher() { stop(); }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // SDL_PushEvent, or a test's stand-in.
  using PushEvent = int (*)(SDL_Event*);

  // False when no thread could be started.
  bool start(PushEvent push);
  bool running() const { return thread_.joinable(); }
  // Whether a signal wakes the window (the signal handlers have their
  // wake-up pipe); when not, the window looks for signals now and then.
  bool wakesForSignals() const { return running() && wake_ >= 0; }
  // Stops the thread, which calls into SDL: before anything of SDL goes.
  void stop();
  // The device files to wake for from now on.
  void watchFiles(const std::vector<std::string>& files);

 private:
  void run(PushEvent push);

  std::thread thread_;
  int wake_ = -1;
  int control_[2] = {-1, -1};
  std::mutex mutex_;
  std::vector<std::string> files_;
};

}  // namespace zarkoven::window
