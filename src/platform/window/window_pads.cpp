// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/window_pads.h"

#include <dirent.h>
#include <unistd.h>

#include <cstring>

#include "platform/system/signals.h"

namespace zarkoven::window {
namespace {

// Turns game controllers, read through SDL, into key strings. Once start() has brought up SDL's
// controller part, update() makes SDL queue what changed, handle() passes each such event to the
// PadKeys of the pad it names, and takeKeys() collects the keys that are due. The open pads are
// kept by SDL's joystick instance id, which button, axis and removal events carry.
constexpr const char* kInputDirectory = "/dev/input";

std::optional<PadButton> buttonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::Right;
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool readableInputDevice() {
  DIR* directory = opendir(kInputDirectory);
  if (!directory) return false;
  bool found = false;
  while (const dirent* entry = readdir(directory)) {
    if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
    const std::string path = std::string(kInputDirectory) + "/" + entry->d_name;
    // One readable device is enough, so the search ends here.
    if (access(path.c_str(), R_OK) == 0) {
      found = true;
      break;
    }
  }
  closedir(directory);
  return found;
}

WindowPads::~WindowPads() {
  // The controllers are closed while SDL's part for them still runs, since quitting it frees what
  // these handles point to.
  for (auto& [id, pad] : pads_) f_.SDL_GameControllerClose(pad.controller);
  if (started_) f_.SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void WindowPads::start(bool joystickSeen) {
  // The directory is searched only when no joystick was reported and SDL's pads are not yet
  // started.
  if (started_ || !f_.pads || !(joystickSeen || readableInputDevice())) return;
  f_.SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  // Whatever threads SDL starts for the pads leave the signals to the main
  // thread, as the video's do.
  const signals::BlockedForNewThreads blocked;
  // A failure leaves started_ false, so a later call tries again.
  started_ = f_.SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // SDL tells of the pads already there in events of its own.
  opened_ = started_;
}

void WindowPads::update() {
  if (started_) f_.SDL_GameControllerUpdate();
}

void WindowPads::open(int deviceIndex) {
  if (!f_.SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* controller = f_.SDL_GameControllerOpen(deviceIndex);
  if (!controller) return;
  // An added event carries a device index, which can shift as pads come and go; the instance id
  // stays the same while the pad is connected.
  const SDL_JoystickID id = f_.SDL_JoystickInstanceID(f_.SDL_GameControllerGetJoystick(controller));
  if (pads_.count(id)) {
    // SDL counts the opens of one controller; the window holds it once.
    f_.SDL_GameControllerClose(controller);
    return;
  }
  Pad& pad = pads_[id];
  pad.controller = controller;
  opened_ = true;
  // SDL may know no path; the file then stays empty, and anyWithoutFile() reports the pad.
  if (const char* file = f_.SDL_GameControllerPath(controller)) pad.file = file;
}

bool WindowPads::handle(const SDL_Event& event, double now) {
  switch (event.type) {
    case SDL_JOYDEVICEADDED:
      // The pad is not opened here: once SDL's controllers run, it arrives as a controller-added
      // event of its own.
      start(true);
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      open(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto found = pads_.find(event.cdevice.which);
      if (found != pads_.end()) {
        // Its buttons go up with it; the keys already due stay.
        found->second.keys.releaseAll();
        f_.SDL_GameControllerClose(found->second.controller);
        pads_.erase(found);
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const auto found = pads_.find(event.cbutton.which);
      const std::optional<PadButton> button = buttonOf(event.cbutton.button);
      // A button without a key, or a pad not held open, changes nothing, yet the event still
      // counts as taken.
      if (found != pads_.end() && button) {
        found->second.keys.set(*button, event.type == SDL_CONTROLLERBUTTONDOWN, now);
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const auto found = pads_.find(event.caxis.which);
      if (found == pads_.end()) return true;
      Pad& pad = found->second;
      // SDL's axes run from -32768 to 32767, so 16384 becomes about 0.5 and the far negative end
      // falls just below -1.
      const double value = event.caxis.value / 32767.0;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        pad.keys.follow(pad.stickX, value, now);
      } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        pad.keys.follow(pad.stickY, value, now);
      }
      return true;
    }
    default:
      return false;
  }
}

void WindowPads::takeKeys(double now, std::deque<std::string>& keys) {
  for (auto& [id, pad] : pads_) {
    // One pad's due keys all go in before the next pad's, whatever their times.
    for (std::string& key : pad.keys.due(now)) keys.push_back(std::move(key));
  }
}

std::optional<double> WindowPads::nextDue() const {
  std::optional<double> next;
  for (const auto& [id, pad] : pads_) {
    const std::optional<double> due = pad.keys.nextDue();
    // The earliest time wins: with pads due at 12.5 and 12.2, the result is 12.2.
    if (due && (!next || *due < *next)) next = due;
  }
  return next;
}

std::vector<std::string> WindowPads::deviceFiles() const {
  std::vector<std::string> files;
  for (const auto& [id, pad] : pads_) {
    if (!pad.file.empty()) files.push_back(pad.file);
  }
  return files;
}

bool WindowPads::anyWithoutFile() const {
  for (const auto& [id, pad] : pads_) {
    if (pad.file.empty()) return true;
  }
  return false;
}

}  // namespace zarkoven::window
