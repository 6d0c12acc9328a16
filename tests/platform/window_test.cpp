// SPDX-License-Identifier: GPL-2.0-or-later
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/file_helpers.h"
#include "platform/raster/picture.h"
#include "platform/sdl/sdl_library.h"
#include "platform/system/system_clock.h"
#include "platform/window/display_probe.h"
#include "platform/window/sdl_window.h"
#include "platform/window/window_keys.h"

namespace zarkoven::window {
namespace {

using raster::BannerConsole;
using raster::drawPicture;
using raster::Font;
using raster::kDefaultFontPath;
using raster::kPictureHeight;
using raster::kPictureWidth;
using raster::loadFont;

TEST(WindowKeys, PressesWithoutTextBecomeTheTerminalsKeyStrings) {
  struct Case {
    SDL_Keycode key;
    Uint16 modifiers;
    std::optional<std::string> expected;
  };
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
  EXPECT_EQ(keysOfText("a ç"),
            (std::vector<std::string>{"a", " ", std::string(1, static_cast<char>(0x87))}));
  EXPECT_EQ(keysOfText("ã"), (std::vector<std::string>{keys::unknown}));
}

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
  ASSERT_EQ(listen(server, 1), 0);
  probe = probeDisplays();
  EXPECT_EQ(probe.drivers, "wayland");
  EXPECT_EQ(probe.problem, "");
  EXPECT_EQ(probe.displays, "WAYLAND_DISPLAY=wayland-zk");
  close(server);
  unlink(path.c_str());
  rmdir(runtime.c_str());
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
    if (!window_) GTEST_SKIP() << "no off-screen video: " << error;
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

  std::vector<std::uint32_t> shown() {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels = window_->readPixels(width, height);
    EXPECT_EQ(width, kPictureWidth);
    EXPECT_EQ(height, kPictureHeight);
    return pixels;
  }

  void press(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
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

TEST_F(OffscreenWindow, KeysQueueInOrderAndFullScreenIsNoKey) {
  press(SDLK_UP);
  press(SDLK_F11);
  type("ã");
  press(SDLK_RETURN, KMOD_LALT);
  type("q");
  press(SDLK_RETURN);
  EXPECT_EQ(window_->readKey(), keys::up);
  EXPECT_EQ(window_->readKey(), keys::unknown);
  EXPECT_TRUE(window_->waitForKey(0));
  EXPECT_EQ(window_->readKey(), "q");
  EXPECT_EQ(window_->readKey(), keys::enter);
  EXPECT_FALSE(window_->waitForKey(0.01));

  press(SDLK_DOWN);
  window_->flush();
  EXPECT_FALSE(window_->waitForKey(0));
}

TEST_F(OffscreenWindow, AWaitOnTheClockKeepsTheKeysAndEndsAtItsDeadline) {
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
}

TEST_F(OffscreenWindow, TheWindowsCloseEndsTheClosingLineAndTheWindowWithIt) {
  int closes = 0;
  window_->setCloseHandler([&] { ++closes; });
  window_->present(TextScreen{});
  TextScreen last;
  last.at(1, 1) = Cell{'Z'};
  SDL_Event event{};
  event.type = SDL_QUIT;
  pushEvent_(&event);
  window_->finish(last);
  // It ended the wait; the quit command is not run a second time.
  EXPECT_EQ(closes, 0);
  int width = 0, height = 0;
  EXPECT_TRUE(window_->readPixels(width, height).empty());
  window_->finish(last);
}

}  // namespace
}  // namespace zarkoven::window
