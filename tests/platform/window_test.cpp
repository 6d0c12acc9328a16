// SPDX-License-Identifier: GPL-2.0-or-later
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/environment.h"
#include "platform/file_helpers.h"
#include "platform/gamepad.h"
#include "platform/palette.h"
#include "platform/raster/picture.h"
#include "platform/sdl/sdl_library.h"
#include "platform/system/system_clock.h"
#include "platform/window/display_probe.h"
#include "platform/window/sdl_window.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_pads.h"
#include "platform/window/window_watcher.h"
#include "support/skips.h"

namespace zarkoven::window {
namespace {

using raster::BannerConsole;
using raster::drawPicture;
using raster::Font;
using raster::kDefaultFontPath;
using raster::kPictureHeight;
using raster::kPictureWidth;
using raster::loadFont;

// Checks the game's window from the outside in: how key presses and typed text map to key strings,
// how the display probe judges a Wayland socket, and what a real window draws and queues. The
// first tests call free functions with no window. The fixture then opens a window on the
// off-screen driver and feeds it by pushing SDL events, which the window takes in during its own
// calls, such as readKey() or waitForKey(). Drawing is checked by reading pixels back and
// comparing them with a picture rendered separately from the same font.
TEST(WindowKeys, PressesWithoutTextBecomeTheTerminalsKeyStrings) {
  struct Case {
    SDL_Keycode key;
    Uint16 modifiers;
    std::optional<std::string> expected;
  };
  // Keys that produce text must give nullopt here, since the text event brings them; otherwise one
  // stroke would count twice. Ctrl with a letter is turned into a control byte: a, the first
  // letter, gives 0x01.
  const std::vector<Case> cases = {
      {SDLK_UP, KMOD_NONE, keys::up},
      {SDLK_DOWN, KMOD_SHIFT, keys::down},
      {SDLK_LEFT, KMOD_NONE, keys::left},
      {SDLK_RIGHT, KMOD_NONE, keys::right},
      {SDLK_RETURN, KMOD_NONE, keys::enter},
      {SDLK_KP_ENTER, KMOD_NONE, keys::enter},
      {SDLK_ESCAPE, KMOD_NONE, keys::escape},
      {SDLK_F1, KMOD_NONE, keys::extended(scan::f1)},
      {SDLK_F10, KMOD_NONE, keys::extended(scan::f1 + 9)},
      {SDLK_F12, KMOD_NONE, keys::extended(scan::f12)},
      {SDLK_TAB, KMOD_LSHIFT, keys::extended(scan::backTab)},
      {SDLK_KP_8, KMOD_NONE, keys::up},
      {SDLK_KP_8, KMOD_NUM, std::nullopt},  // its "8" comes as text
      {SDLK_a, KMOD_LCTRL, std::string("\x01")},
      {SDLK_a, KMOD_NONE, std::nullopt},
      {SDLK_SPACE, KMOD_NONE, std::nullopt},
      {SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(keyOfPress(c.key, c.modifiers), c.expected) << c.key;
  EXPECT_TRUE(togglesFullScreen(SDLK_F11, KMOD_NONE));
  EXPECT_TRUE(togglesFullScreen(SDLK_RETURN, KMOD_LALT));
  EXPECT_FALSE(togglesFullScreen(SDLK_RETURN, KMOD_NONE));
}

TEST(WindowKeys, TextBecomesCodePage437KeysAndTheRestStillAKey) {
  // The ç is two bytes in UTF-8 but one key, byte 0x87 in code page 437. The ã has no place in
  // that page, yet still yields a single keys::unknown, so a prompt waiting for any key can go on.
  EXPECT_EQ(keysOfText("a ç"),
            (std::vector<std::string>{"a", " ", std::string(1, static_cast<char>(0x87))}));
  EXPECT_EQ(keysOfText("ã"), (std::vector<std::string>{keys::unknown}));
}

// One display name goes through three states: no runtime directory, a directory without the
// socket, and a listening socket. DISPLAY is cleared so that an X display of the machine running
// the test cannot add a driver.
TEST(DisplayProbe, AWaylandDisplayServesOnlyWhenItsSocketAnswers) {
  const std::string runtime = testing::makeScratchDirectory("zarkoven_wayland");
  testing::ScopedEnvironment environment;
  environment.set("DISPLAY", nullptr);
  environment.set("WAYLAND_DISPLAY", "wayland-zk");
  environment.set("XDG_RUNTIME_DIR", nullptr);
  DisplayProbe probe = probeDisplays();
  EXPECT_EQ(probe.drivers, "");
  EXPECT_EQ(
      probe.problem,
      "a tela wayland-zk (WAYLAND_DISPLAY) não foi achada: XDG_RUNTIME_DIR não está definido");

  environment.set("XDG_RUNTIME_DIR", runtime.c_str());
  probe = probeDisplays();
  EXPECT_EQ(probe.drivers, "");
  EXPECT_EQ(probe.problem, "a tela wayland-zk (WAYLAND_DISPLAY) não responde");

  const int server = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = runtime + "/wayland-zk";
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // No accept() is needed: connecting to a listening Unix stream socket succeeds once the
  // connection is in the backlog, so the probe can run on this same thread.
  ASSERT_EQ(listen(server, 1), 0);
  probe = probeDisplays();
  EXPECT_EQ(probe.drivers, "wayland");
  EXPECT_EQ(probe.problem, "");
  EXPECT_EQ(probe.displays, "WAYLAND_DISPLAY=wayland-zk");
  close(server);
  // Closing a bound socket leaves its path behind, and rmdir() removes only an empty directory, so
  // the unlink comes first.
  unlink(path.c_str());
  rmdir(runtime.c_str());
}

// Every display the environment names is tried, in SDL's order, and each
// that does not answer is told, the reasons joined into one line; what runs
// meanwhile (SDL loading) runs once whatever is tried.
TEST(DisplayProbe, EachDisplayNamedIsTriedAndEachFailureTold) {
  const std::string runtime = testing::makeScratchDirectory("zarkoven_wayland");
  testing::ScopedEnvironment environment;
  environment.set("XDG_RUNTIME_DIR", runtime.c_str());
  struct Case {
    const char* display;
    const char* wayland;
    std::string problem;
    std::string displays;
  };
  // No X server listens at :59999, no compositor at wayland-zk.
  const Case cases[] = {
      {":59999", nullptr, "a tela :59999 (DISPLAY) não responde", "DISPLAY=:59999"},
      {":59999", "wayland-zk",
       "a tela :59999 (DISPLAY) não responde; a tela wayland-zk (WAYLAND_DISPLAY) não responde",
       "DISPLAY=:59999, WAYLAND_DISPLAY=wayland-zk"},
      {nullptr, nullptr, "", ""},
  };
  for (const Case& c : cases) {
    environment.set("DISPLAY", c.display);
    environment.set("WAYLAND_DISPLAY", c.wayland);
    int meanwhile = 0;
    const DisplayProbe probe = probeDisplays([&meanwhile] { ++meanwhile; });
    EXPECT_EQ(probe.drivers, "") << c.displays;
    EXPECT_EQ(probe.problem, c.problem) << c.displays;
    EXPECT_EQ(probe.displays, c.displays);
    EXPECT_EQ(meanwhile, 1) << c.displays;
  }
  rmdir(runtime.c_str());
}

// Started without a terminal (from a desktop) where a display is named, X11's
// or Wayland's, the game opens its window; from a terminal it plays there.
TEST(WindowChoice, TheWindowIsWantedWithoutATerminalWhereADisplayIsNamed) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const int terminalSide = open(ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminalSide, 0);
  const int nothing = open("/dev/null", O_RDONLY);
  const int savedInput = dup(STDIN_FILENO);
  testing::ScopedEnvironment environment;
  struct Case {
    bool fromTerminal;
    const char* display;
    const char* wayland;
    bool wanted;
  };
  const Case cases[] = {
      {false, ":0", nullptr, true},     {false, nullptr, "wayland-0", true},
      {false, ":0", "wayland-0", true}, {false, nullptr, nullptr, false},
      {true, ":0", "wayland-0", false}, {false, "", "", false},
  };
  for (const Case& c : cases) {
    dup2(c.fromTerminal ? terminalSide : nothing, STDIN_FILENO);
    environment.set("DISPLAY", c.display);
    environment.set("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(Window::wantedWithoutAsking(), c.wanted)
        << c.fromTerminal << " " << (c.display ? c.display : "-") << " "
        << (c.wayland ? c.wayland : "-");
  }
  dup2(savedInput, STDIN_FILENO);
  for (const int fd : {savedInput, nothing, terminalSide, terminal}) close(fd);
}

// SDL's game controllers as stand-ins: pad 0 a real one with its device
// file, pad 1 one without (a virtual pad); each pad's id is its index + 10.
namespace fakePads {
std::vector<std::string> hints;
SDL_bool setHint(const char* name, const char* value) {
  hints.push_back(std::string(name) + "=" + value);
  return SDL_TRUE;
}
int init(Uint32) { return 0; }
void quit(Uint32) {}
SDL_bool isController(int) { return SDL_TRUE; }
// A pad's handle is the address of its place here, which is all the window
// keeps of it.
std::array<char, 8> handles{};
int indexOf(const void* handle) {
  return static_cast<int>(static_cast<const char*>(handle) - handles.data());
}
SDL_GameController* open(int index) {
  return reinterpret_cast<SDL_GameController*>(&handles.at(static_cast<std::size_t>(index)));
}
void close(SDL_GameController*) {}
SDL_Joystick* joystick(SDL_GameController* pad) { return reinterpret_cast<SDL_Joystick*>(pad); }
const char* path(SDL_GameController* pad) {
  return indexOf(pad) == 0 ? "/dev/input/event5" : nullptr;
}
void update() {}
SDL_JoystickID id(SDL_Joystick* joystick) { return indexOf(joystick) + 10; }
sdl::Functions functions() {
  sdl::Functions f;
  f.SDL_SetHint = setHint;
  f.SDL_InitSubSystem = init;
  f.SDL_QuitSubSystem = quit;
  f.SDL_IsGameController = isController;
  f.SDL_GameControllerOpen = open;
  f.SDL_GameControllerClose = close;
  f.SDL_GameControllerGetJoystick = joystick;
  f.SDL_GameControllerPath = path;
  f.SDL_GameControllerUpdate = update;
  f.SDL_JoystickInstanceID = id;
  f.pads = true;
  return f;
}
}  // namespace fakePads

SDL_Event padEvent(Uint32 type, int which, Uint8 button = 0) {
  SDL_Event event{};
  event.type = type;
  if (type == SDL_CONTROLLERDEVICEADDED || type == SDL_CONTROLLERDEVICEREMOVED) {
    event.cdevice.which = which;
  } else {
    event.cbutton.which = which;
    event.cbutton.button = button;
  }
  return event;
}

// SDL does not poll the pads by itself (its wait would wake a thousand times
// a second): the window wakes for the device files of the pads that have
// one, reads the others at short steps, and wakes for the earliest repeat of
// the directions held on them.
TEST(WindowPads, TheWindowWakesForEachPadsFileAndItsEarliestRepeat) {
  const sdl::Functions f = fakePads::functions();
  fakePads::hints.clear();
  WindowPads pads(f);
  pads.start(true);
  ASSERT_TRUE(pads.started());
  EXPECT_NE(std::find(fakePads::hints.begin(), fakePads::hints.end(),
                      std::string(SDL_HINT_AUTO_UPDATE_JOYSTICKS) + "=0"),
            fakePads::hints.end());
  EXPECT_TRUE(pads.handle(padEvent(SDL_CONTROLLERDEVICEADDED, 0), 10));
  EXPECT_EQ(pads.deviceFiles(), std::vector<std::string>{"/dev/input/event5"});
  EXPECT_FALSE(pads.anyWithoutFile());
  EXPECT_TRUE(pads.handle(padEvent(SDL_CONTROLLERDEVICEADDED, 1), 10));
  EXPECT_EQ(pads.deviceFiles(), std::vector<std::string>{"/dev/input/event5"});
  EXPECT_TRUE(pads.anyWithoutFile());

  pads.handle(padEvent(SDL_CONTROLLERBUTTONDOWN, 11, SDL_CONTROLLER_BUTTON_DPAD_UP), 10.2);
  pads.handle(padEvent(SDL_CONTROLLERBUTTONDOWN, 10, SDL_CONTROLLER_BUTTON_DPAD_DOWN), 10.3);
  std::deque<std::string> keys;
  pads.takeKeys(10.3, keys);
  EXPECT_EQ(keys.size(), 2u);
  EXPECT_EQ(pads.nextDue(), 10.2 + kPadRepeatDelay);
  pads.handle(padEvent(SDL_CONTROLLERBUTTONUP, 11, SDL_CONTROLLER_BUTTON_DPAD_UP), 10.4);
  EXPECT_EQ(pads.nextDue(), 10.3 + kPadRepeatDelay);
  pads.handle(padEvent(SDL_CONTROLLERDEVICEREMOVED, 10), 10.5);
  EXPECT_EQ(pads.nextDue(), std::nullopt);
  EXPECT_EQ(pads.deviceFiles(), std::vector<std::string>{});
}

// What the watcher tells the window, by the code of each wake-up.
std::atomic<int> watcherTold[3];
int recordWakeUp(SDL_Event* event) {
  ++watcherTold[event->user.code];
  return 1;
}

// A device that comes under /dev/input (a pad plugged in) wakes the window,
// which then starts SDL's pads. Here under a /dev of the test's own, in a
// mount namespace of a child's own.
TEST(WindowWatcher, ADeviceThatComesWakesTheWindow) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a /dev of its own";
  const testing::ChildOutput child = testing::inChildProcess([](int out) {
    alarm(20);
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("zarkoven", "/dev", "tmpfs", 0, nullptr) != 0 || mkdir("/dev/input", 0755) != 0) {
      _exit(4);
    }
    Watcher watcher;
    if (!watcher.start(recordWakeUp)) _exit(5);
    // Until the watcher watches the directory a device may come unseen: one
    // comes after another until one is told.
    for (int i = 0; i < 2000 && watcherTold[Watcher::kDevices] == 0; ++i) {
      close(open(("/dev/input/event" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0600));
      usleep(5000);
    }
    const std::string said = watcherTold[Watcher::kDevices] > 0 ? "told" : "not told";
    watcher.stop();
    _exit(write(out, said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 1);
  });
  EXPECT_TRUE(child.finished);
  EXPECT_EQ(child.text, "told");
}

// A pad's device file, which SDL reads only when the window wakes, wakes
// the window when it has input; one that has gone (a pad pulled out) is
// let go of without waking it again and again.
TEST(WindowWatcher, InputOnAPadsDeviceFileWakesTheWindow) {
  const std::string dir = testing::makeScratchDirectory("zarkoven_watcher");
  const std::string file = dir + "/event0";
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  // The device's side: read and written, so that it stays there.
  const int device = open(file.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(device, 0);
  Watcher watcher;
  ASSERT_TRUE(watcher.start(recordWakeUp));
  watcher.watchFiles({file});
  // Until the watcher has opened the file, a byte may find it not yet
  // reading: each is sent again until one wakes the window.
  for (int i = 0; i < 2000 && watcherTold[Watcher::kPadInput] == 0; ++i) {
    ASSERT_EQ(write(device, "x", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT(watcherTold[Watcher::kPadInput], 0);
  // Gone: the device's side closed, the watcher's reading hangs up, which
  // wakes the window once, not at every turn of the watcher's loop.
  // (The wake-up of a byte sent last may come yet.)
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int before = watcherTold[Watcher::kPadInput];
  close(device);
  for (int i = 0; i < 2000 && watcherTold[Watcher::kPadInput] == before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(watcherTold[Watcher::kPadInput] - before, 1);
  watcher.watchFiles({});
  watcher.stop();
  unlink(file.c_str());
  rmdir(dir.c_str());
}

// The real window on SDL's off-screen video driver: what it draws, read back,
// and the events it is sent.
class OffscreenWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    std::optional<Font> loaded = loadFont(kDefaultFontPath, error);
    ASSERT_TRUE(loaded) << error;
    font_ = *loaded;
    window_ = Window::open(font_, clock_, error);
    if (!window_) return testing::skipOrFailInCi("no off-screen video: " + error);
    pushEvent_ = sdl::functions().SDL_PushEvent;
  }

  // One of the installed SDL's functions, for what the window itself never
  // does (resizing it from outside, as a window manager would).
  template <typename Function>
  static Function sdl(const char* name) {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library) library = dlopen("libSDL2.so", RTLD_NOW | RTLD_NOLOAD);
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
  }

  // The window's SDL window, found by its title.
  static SDL_Window* findSdlWindow() {
    const auto fromId = sdl<decltype(&SDL_GetWindowFromID)>("SDL_GetWindowFromID");
    const auto titleOf = sdl<decltype(&SDL_GetWindowTitle)>("SDL_GetWindowTitle");
    for (Uint32 id = 1; id < 1000; ++id) {
      if (SDL_Window* w = fromId(id); w && std::string(titleOf(w)) == "ZARKOVEN") return w;
    }
    return nullptr;
  }

  std::vector<std::uint32_t> picture(const TextScreen& screen) {
    std::vector<std::uint32_t> pixels(kPictureWidth * kPictureHeight);
    drawPicture(screen, font_, pixels);
    return pixels;
  }

  // The size checks are EXPECTs because GoogleTest's ASSERT macros can't be used in a function
  // that returns a value.
  std::vector<std::uint32_t> shown() {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels = window_->readPixels(width, height);
    EXPECT_EQ(width, kPictureWidth);
    EXPECT_EQ(height, kPictureHeight);
    return pixels;
  }

  // A key going down; `repeat` for the presses a key held down repeats.
  void press(SDL_Keycode key, Uint16 modifiers = KMOD_NONE, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    event.key.repeat = repeat ? 1 : 0;
    pushEvent_(&event);
  }
  void type(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    pushEvent_(&event);
  }

  SystemClock clock_;
  Font font_;
  std::unique_ptr<Window> window_;
  decltype(&SDL_PushEvent) pushEvent_ = nullptr;
};

// Time that moves only when the test says.
class SteppedTime : public MonotonicTime {
 public:
  double monotonicSeconds() override { return now; }
  void sleepUntil(double deadline) override { now = std::max(now, deadline); }
  double now = 100;
};

// A pad plugged in for as long as the object lives: SDL's virtual game
// controller, whose buttons and axes the test sets.
class VirtualPad {
 public:
  VirtualPad() {
    // SDL drops a pad's presses while no window of the program has the
    // keyboard's focus, which the off-screen window never has.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    sdl::functions().SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    const int index = call<decltype(&SDL_JoystickAttachVirtual)>("SDL_JoystickAttachVirtual")(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index >= 0) joystick_ = call<decltype(&SDL_JoystickOpen)>("SDL_JoystickOpen")(index);
  }
  ~VirtualPad() {
    unplug();
    sdl::functions().SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool plugged() const { return joystick_ != nullptr; }
  void button(SDL_GameControllerButton button, bool down) {
    call<decltype(&SDL_JoystickSetVirtualButton)>("SDL_JoystickSetVirtualButton")(joystick_, button,
                                                                                  down ? 1 : 0);
  }
  // The axis at a share of its travel.
  void axis(SDL_GameControllerAxis axis, double share) {
    call<decltype(&SDL_JoystickSetVirtualAxis)>("SDL_JoystickSetVirtualAxis")(
        joystick_, axis, static_cast<Sint16>(share * 32767));
  }
  void unplug() {
    if (!joystick_) return;
    const SDL_JoystickID id =
        call<decltype(&SDL_JoystickInstanceID)>("SDL_JoystickInstanceID")(joystick_);
    call<decltype(&SDL_JoystickClose)>("SDL_JoystickClose")(joystick_);
    joystick_ = nullptr;
    const auto count = call<decltype(&SDL_NumJoysticks)>("SDL_NumJoysticks");
    const auto idAt =
        call<decltype(&SDL_JoystickGetDeviceInstanceID)>("SDL_JoystickGetDeviceInstanceID");
    for (int index = 0; index < count(); ++index) {
      if (idAt(index) == id) {
        call<decltype(&SDL_JoystickDetachVirtual)>("SDL_JoystickDetachVirtual")(index);
      }
    }
  }

 private:
  template <typename Function>
  static Function call(const char* name) {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library) library = dlopen("libSDL2.so", RTLD_NOW | RTLD_NOLOAD);
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
  }
  SDL_Joystick* joystick_ = nullptr;
};

// The keys the window has for the game now, without waiting.
std::vector<std::string> keysNow(Window& window) {
  std::vector<std::string> keys;
  while (window.waitForKey(0)) keys.push_back(window.readKey());
  return keys;
}

// A pad plays the game: the D-pad and the left stick are the arrows, A and
// Start Enter, B and Back Escape, the other buttons nothing; a direction held
// repeats on the window's clock as a held key does, and a pad pulled out lets
// go of what it held. SDL's pads are started only when one comes.
TEST_F(OffscreenWindow, APadsButtonsAreTheGamesKeysAndAHeldDirectionRepeats) {
  SteppedTime time;
  std::string error;
  window_.reset();
  window_ = Window::open(font_, time, error);
  ASSERT_TRUE(window_) << error;
  EXPECT_FALSE(window_->waitForKey(0));
  VirtualPad pad;
  if (!pad.plugged()) GTEST_SKIP() << "SDL has no virtual pads";
  EXPECT_EQ(keysNow(*window_), std::vector<std::string>{});

  struct Case {
    SDL_GameControllerButton button;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {keys::down}},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, {keys::up}},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {keys::left}},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {keys::right}},
      {SDL_CONTROLLER_BUTTON_A, {keys::enter}},
      {SDL_CONTROLLER_BUTTON_START, {keys::enter}},
      {SDL_CONTROLLER_BUTTON_B, {keys::escape}},
      {SDL_CONTROLLER_BUTTON_BACK, {keys::escape}},
      {SDL_CONTROLLER_BUTTON_X, {}},
      {SDL_CONTROLLER_BUTTON_GUIDE, {}},
  };
  for (const Case& c : cases) {
    pad.button(c.button, true);
    EXPECT_EQ(keysNow(*window_), c.keys) << c.button;
    pad.button(c.button, false);
    EXPECT_EQ(keysNow(*window_), std::vector<std::string>{}) << c.button;
  }

  // Held: the press, the first repeat after half a second, then ten a second;
  // a wait that woke late gives the repeats it slept through.
  time.now = 200;
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  EXPECT_EQ(keysNow(*window_), std::vector<std::string>{keys::down});
  time.now = 200.49;
  EXPECT_EQ(keysNow(*window_), std::vector<std::string>{});
  time.now = 200.5;
  EXPECT_EQ(keysNow(*window_), std::vector<std::string>{keys::down});
  time.now = 200.75;
  EXPECT_EQ(keysNow(*window_), (std::vector<std::string>{keys::down, keys::down}));
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  time.now = 202;
  EXPECT_EQ(keysNow(*window_), std::vector<std::string>{});

  // The stick: pushed past half its travel it is the direction, held until it
  // comes back below two fifths.
  time.now = 300;
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0.6);
  EXPECT_EQ(keysNow(*window_), std::vector<std::string>{keys::down});
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0.45);
  time.now = 300.5;
  EXPECT_EQ(keysNow(*window_), std::vector<std::string>{keys::down});
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0.3);
  time.now = 301;
  EXPECT_EQ(keysNow(*window_), std::vector<std::string>{});
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -0.9);
  EXPECT_EQ(keysNow(*window_), std::vector<std::string>{keys::up});
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0.7);
  EXPECT_EQ(keysNow(*window_), std::vector<std::string>{keys::right});
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  EXPECT_EQ(keysNow(*window_), std::vector<std::string>{});

  // Pulled out with a direction held: nothing repeats.
  time.now = 400;
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  EXPECT_EQ(keysNow(*window_), std::vector<std::string>{keys::up});
  pad.unplug();
  EXPECT_EQ(keysNow(*window_), std::vector<std::string>{});
  time.now = 402;
  EXPECT_EQ(keysNow(*window_), std::vector<std::string>{});
}

// A pad plugged in while the game waits for a key works at once, and the
// wait wakes for a held direction's repeat.
TEST_F(OffscreenWindow, APadPluggedInDuringAWaitPlaysAndItsRepeatEndsAWait) {
  VirtualPad pad;
  if (!pad.plugged()) GTEST_SKIP() << "SDL has no virtual pads";
  EXPECT_FALSE(window_->waitForKey(0));
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  EXPECT_EQ(window_->readKey(), keys::down);
  const double pressed = clock_.monotonicSeconds();
  EXPECT_EQ(window_->readKey(), keys::down);
  // How late it comes only the wall clock shows: make bench would.
  EXPECT_GE(clock_.monotonicSeconds() - pressed, kPadRepeatDelay - kPadRepeatInterval);
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  window_->flush();
  EXPECT_FALSE(window_->waitForKey(0.2));
}

TEST_F(OffscreenWindow, ShowsTheBannerAtTheWaitAndThenTheGamesScreen) {
  BannerConsole banner;
  for (const char* line : {"", "ZARKOVEN!", "Pressione qualquer tecla..."}) {
    window_->printLine(line);
    banner.printLine(line);
  }
  // Lines printed one after another are one picture, shown when the game waits.
  EXPECT_EQ(shown(), picture(TextScreen{}));
  EXPECT_FALSE(window_->waitForKey(0));
  EXPECT_EQ(shown(), picture(banner.screen()));
  window_->printLine("-> Som desativado.");
  banner.printLine("-> Som desativado.");
  EXPECT_FALSE(window_->waitForKey(0.01));
  EXPECT_EQ(shown(), picture(banner.screen()));
  // Once the first picture is up, the window cannot be made smaller than it.
  int smallestWidth = 0, smallestHeight = 0;
  sdl<decltype(&SDL_GetWindowMinimumSize)>("SDL_GetWindowMinimumSize")(
      findSdlWindow(), &smallestWidth, &smallestHeight);
  EXPECT_EQ(smallestWidth, kPictureWidth);
  EXPECT_EQ(smallestHeight, kPictureHeight);

  TextScreen screen(40);
  screen.at(12, 20) = Cell{0x10, 14, 1};
  screen.at(25, 40) = Cell{'Z', 6, 0};
  window_->present(screen);
  EXPECT_EQ(shown(), picture(screen));
  // A banner line after the game has started no longer shows.
  window_->printLine("tarde demais");
  EXPECT_EQ(shown(), picture(screen));
}

// Each picture repaints only the cells that changed: one that misses a cell
// shows the cell as it was. Through cursor moves, a flash over a whole box,
// the opening's 40 columns and back, and at twice and three times the size,
// the window shows what a whole drawing of each screen shows.
TEST_F(OffscreenWindow, EveryPictureShowsEveryChangedCell) {
  SDL_Window* sdlWindow = findSdlWindow();
  ASSERT_NE(sdlWindow, nullptr);
  std::uint32_t seed = 7;
  const auto next = [&seed](int n) {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
  };
  TextScreen screen;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      screen.at(row, column) = Cell{static_cast<std::uint8_t>(next(256)), 15, 0};
    }
  }
  int step = 0;
  const auto check = [&](int scale) {
    window_->present(screen);
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = window_->readPixels(width, height);
    ASSERT_EQ(width, kPictureWidth * scale);
    ASSERT_EQ(height, kPictureHeight * scale);
    const std::vector<std::uint32_t> whole = picture(screen);
    long wrong = 0;
    for (int y = 0; y < height; ++y) {
      const std::uint32_t* shownRow = &pixels[static_cast<std::size_t>(y) * width];
      const std::uint32_t* wholeRow = &whole[static_cast<std::size_t>(y / scale) * kPictureWidth];
      for (int x = 0; x < width; ++x) wrong += shownRow[x] != wholeRow[x / scale];
    }
    ASSERT_EQ(wrong, 0) << "step " << step << " at " << scale << "x";
    ++step;
  };
  for (int scale : {1, 2, 3}) {
    sdl<decltype(&SDL_SetWindowSize)>("SDL_SetWindowSize")(sdlWindow, kPictureWidth * scale,
                                                           kPictureHeight * scale);
    // The new size comes as an event, which the window's next wait handles.
    EXPECT_FALSE(window_->waitForKey(0));
    check(scale);
    // The menu's cursor moving down a column of entries and wrapping round.
    for (int move = 0; move < 15; ++move) {
      const int from = 2 + 2 * (move % 7), to = 2 + 2 * ((move + 1) % 7);
      screen.at(from, 2) = Cell{' ', 15, 0};
      screen.at(to, 2) = Cell{0x10, 15, 0};
      check(scale);
    }
    // A flash: a box's cells all changing colour at once, then a few
    // scattered cells, single and in runs that reach the last column.
    for (int flash = 0; flash < 7; ++flash) {
      for (int row = 3; row <= 12; ++row) {
        for (int column = 50; column <= 75; ++column) {
          screen.at(row, column).fg = static_cast<std::uint8_t>(flash % 2 ? 12 : 15);
        }
      }
      check(scale);
    }
    for (int change = 0; change < 20; ++change) {
      const int row = 1 + next(TextScreen::kRows);
      const int column = 1 + next(screen.columns());
      const int run = 1 + next(4);
      for (int c = column; c < column + run && c <= screen.columns(); ++c) {
        screen.at(row, c) =
            Cell{static_cast<std::uint8_t>(next(256)), static_cast<std::uint8_t>(next(16)),
                 static_cast<std::uint8_t>(next(8))};
      }
      check(scale);
    }
  }
  screen.setColumns(40);
  screen.at(7, 5) = Cell{0xDB, 14, 1};
  check(3);
  screen.setColumns(80);
  screen.at(25, 80) = Cell{'Z', 6, 0};
  check(3);
}

// Six events leave four keys: up, unknown, q and enter. F11 and Alt+Enter drop out without
// disturbing the order of the rest.
TEST_F(OffscreenWindow, KeysQueueInOrderAndFullScreenIsNoKey) {
  press(SDLK_UP);
  press(SDLK_F11);
  type("ã");
  press(SDLK_RETURN, KMOD_LALT);
  type("q");
  press(SDLK_RETURN);
  EXPECT_EQ(window_->readKey(), keys::up);
  EXPECT_EQ(window_->readKey(), keys::unknown);
  // Asking with a zero timeout must not consume the key: the next readKey() still returns q.
  EXPECT_TRUE(window_->waitForKey(0));
  EXPECT_EQ(window_->readKey(), "q");
  EXPECT_EQ(window_->readKey(), keys::enter);
  EXPECT_FALSE(window_->waitForKey(0.01));

  press(SDLK_DOWN);
  window_->flush();
  EXPECT_FALSE(window_->waitForKey(0));
}

TEST_F(OffscreenWindow, AWaitOnTheClockKeepsTheKeysAndEndsAtItsDeadline) {
  // Pushed before the wait, so the key must neither cut the wait short nor be lost in it.
  press(SDLK_DOWN);
  const double deadline = clock_.monotonicSeconds() + 0.05;
  window_->waitUntil(deadline);
  // How late it ends only the wall clock shows: make bench measures it.
  EXPECT_GE(clock_.monotonicSeconds(), deadline);
  EXPECT_EQ(window_->readKey(), keys::down);
}

TEST_F(OffscreenWindow, ClosingTheWindowCallsTheCloseHandler) {
  int closes = 0;
  window_->setCloseHandler([&] { ++closes; });
  SDL_Event event{};
  event.type = SDL_QUIT;
  pushEvent_(&event);
  EXPECT_FALSE(window_->waitForKey(0));
  EXPECT_EQ(closes, 1);
  event = SDL_Event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  pushEvent_(&event);
  EXPECT_FALSE(window_->waitForKey(0));
  EXPECT_EQ(closes, 2);
  press(SDLK_c, KMOD_LCTRL);
  EXPECT_FALSE(window_->waitForKey(0));
  EXPECT_EQ(closes, 3);
  press(SDLK_c, KMOD_RCTRL);
  EXPECT_FALSE(window_->waitForKey(0));
  EXPECT_EQ(closes, 4);
}

// F11 held down switches to full screen once, however long it is held; the
// next press switches back.
TEST_F(OffscreenWindow, AHeldFullScreenKeySwitchesOnce) {
  SDL_Window* sdlWindow = findSdlWindow();
  ASSERT_NE(sdlWindow, nullptr);
  const auto flags = sdl<decltype(&SDL_GetWindowFlags)>("SDL_GetWindowFlags");
  const auto fullScreen = [&] {
    return (flags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  };
  ASSERT_FALSE(fullScreen());
  press(SDLK_F11);
  for (int i = 0; i < 3; ++i) press(SDLK_F11, KMOD_NONE, true);
  EXPECT_FALSE(window_->waitForKey(0));
  EXPECT_TRUE(fullScreen());
  press(SDLK_F11);
  EXPECT_FALSE(window_->waitForKey(0));
  EXPECT_FALSE(fullScreen());
}

// Filling a drawable that is no whole multiple (ZARKOVEN_SCALE=fill), the
// picture is smoothed on to its size, as a monitor showed the mode: the
// edges of the glyphs blend, where repeating dots unevenly would not.
TEST_F(OffscreenWindow, FillingSmoothsThePictureOnToItsSize) {
  testing::ScopedEnvironment environment;
  environment.set("ZARKOVEN_SCALE", "fill");
  std::string error;
  window_.reset();
  window_ = Window::open(font_, clock_, error);
  ASSERT_TRUE(window_) << error;
  sdl<decltype(&SDL_SetWindowSize)>("SDL_SetWindowSize")(findSdlWindow(), 960, 720);
  TextScreen screen;
  for (int column = 1; column <= screen.columns(); ++column)
    screen.at(1, column) = Cell{'#', 15, 1};
  window_->present(screen);
  EXPECT_FALSE(window_->waitForKey(0));
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = window_->readPixels(width, height);
  ASSERT_EQ(width, 960);
  ASSERT_EQ(height, 720);
  const auto inPalette = [](std::uint32_t p) {
    return std::find(kTextPalette.begin(), kTextPalette.end(), p) != kTextPalette.end();
  };
  EXPECT_FALSE(std::all_of(pixels.begin(), pixels.end(), inPalette));
}

TEST_F(OffscreenWindow, TheWindowsCloseEndsTheClosingLineAndTheWindowWithIt) {
  int closes = 0;
  window_->setCloseHandler([&] { ++closes; });
  window_->present(TextScreen{});
  TextScreen last;
  last.at(1, 1) = Cell{'Z'};
  // The quit event is queued beforehand because finish() waits on this same thread.
  SDL_Event event{};
  event.type = SDL_QUIT;
  pushEvent_(&event);
  window_->finish(last);
  // It ended the wait; the quit command is not run a second time.
  EXPECT_EQ(closes, 0);
  int width = 0, height = 0;
  EXPECT_TRUE(window_->readPixels(width, height).empty());
  // With the window gone and no event left to end a wait, a second finish() must simply return.
  window_->finish(last);
}

}  // namespace
}  // namespace zarkoven::window
