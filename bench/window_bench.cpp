// SPDX-License-Identifier: GPL-2.0-or-later
// The real binary in its window under a virtual X server, beside the smallest
// SDL program that does the same on its window's surface (bench/sdl_peer.c),
// both measured the same way in the same run: the first picture after the
// start, idle CPU and wake-ups at the main menu, the CPU and the time from a
// key press (through XTEST) to the changed picture of a cursor move, and peak
// memory. libX11 and libXtst are opened at run time, so that the benchmark
// builds without their development files.

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"

namespace zarkoven::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 20;
constexpr int kMovesPerRound = 40;
constexpr int kStarts = 10;
constexpr double kIdleSeconds = 5;
// The start prompt's row (from 1) in the game's banner, and the peer's.
constexpr int kPromptRow = 13;

// Seconds since `from`, on a clock that never goes back, so the timeouts and latencies cannot be
// upset by a change of the system time.
double since(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// A child process, ended and reaped when it goes out of scope.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
        const std::string& directory, int keepFd = -1) {
    started_ = Clock::now();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
      for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      for (int fd = 3; fd < 256; ++fd) {
        if (fd != keepFd) close(fd);
      }
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }

 private:
  pid_t pid_ = -1;
  Clock::time_point started_;
};

// The few Xlib and XTEST calls the measurement needs.
struct X {
  decltype(&XOpenDisplay) openDisplay = nullptr;
  decltype(&XCloseDisplay) closeDisplay = nullptr;
  decltype(&XKeysymToKeycode) keysymToKeycode = nullptr;
  decltype(&XFlush) flush = nullptr;
  decltype(&XSync) sync = nullptr;
  decltype(&XGetImage) getImage = nullptr;
  decltype(&XQueryTree) queryTree = nullptr;
  decltype(&XFetchName) fetchName = nullptr;
  decltype(&XFree) free = nullptr;
  decltype(&XSetInputFocus) setInputFocus = nullptr;
  decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
  decltype(&XSetErrorHandler) setErrorHandler = nullptr;
  decltype(&XMoveWindow) moveWindow = nullptr;
  int (*fakeKey)(Display*, unsigned, Bool, unsigned long) = nullptr;

  X() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xtst) throw std::runtime_error("libX11 or libXtst missing");
    const auto bind = [](auto& f, void* lib, const char* name) {
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name));
      if (!f) throw std::runtime_error(std::string("no ") + name);
    };
    bind(openDisplay, x11, "XOpenDisplay");
    bind(closeDisplay, x11, "XCloseDisplay");
    bind(keysymToKeycode, x11, "XKeysymToKeycode");
    bind(flush, x11, "XFlush");
    bind(sync, x11, "XSync");
    bind(getImage, x11, "XGetImage");
    bind(queryTree, x11, "XQueryTree");
    bind(fetchName, x11, "XFetchName");
    bind(free, x11, "XFree");
    bind(setInputFocus, x11, "XSetInputFocus");
    bind(getWindowAttributes, x11, "XGetWindowAttributes");
    bind(setErrorHandler, x11, "XSetErrorHandler");
    bind(moveWindow, x11, "XMoveWindow");
    bind(fakeKey, xtst, "XTestFakeKeyEvent");
  }
};

// A window looked at before it is mapped, or after its program has ended,
// is no reason to end the bench.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// What is measured: the game, or the peer, with the title of its window.
struct Program {
  std::string name;
  std::vector<std::string> argv;
  std::vector<std::string> environment;
  std::string title;
};

class Screen {
 public:
  Screen(X& x, const std::string& name) : x_(x) {
    display_ = x.openDisplay(name.c_str());
    if (!display_) throw std::runtime_error("cannot open " + name);
    x.setErrorHandler(ignoreXError);
  }
  ~Screen() { x_.closeDisplay(display_); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // The top-level window of that title once it is mapped, else 0.
  Window shown(const std::string& title) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (x_.queryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (x_.fetchName(display_, children[i], &name) && name) {
          if (title == name) found = children[i];
          x_.free(name);
        }
      }
      if (children) x_.free(children);
    }
    XWindowAttributes attributes{};
    if (!found || !x_.getWindowAttributes(display_, found, &attributes) ||
        attributes.map_state != IsViewable) {
      return 0;
    }
    return found;
  }

  // The pixels of a strip of the window; empty when it cannot be read.
  std::string pixels(Window window, int x, int y, int width, int height) {
    XImage* image = x_.getImage(display_, window, x, y, width, height, AllPlanes, ZPixmap);
    if (!image) return {};
    std::string bytes(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
    image->f.destroy_image(image);
    return bytes;
  }

  // The menu's cursor column (column 2, rows 1-15).
  std::string cursorColumn(Window window) {
    std::string bytes = pixels(window, 8, 0, 8, 15 * 16);
    if (bytes.empty()) throw std::runtime_error("XGetImage failed");
    return bytes;
  }

  // Moves the window, again until it stays: SDL places a window it has just
  // shown once more itself.
  void move(Window window, int x, int y) {
    const Clock::time_point from = Clock::now();
    for (;;) {
      x_.moveWindow(display_, window, x, y);
      x_.sync(display_, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      XWindowAttributes attributes{};
      if (x_.getWindowAttributes(display_, window, &attributes) && attributes.x == x &&
          attributes.y == y) {
        return;
      }
      if (since(from) > 5) throw std::runtime_error("a window could not be moved");
    }
  }

  void focus(Window window) {
    x_.setInputFocus(display_, window, RevertToParent, CurrentTime);
    x_.sync(display_, False);
  }

  void press(unsigned long keysym) {
    const unsigned code = x_.keysymToKeycode(display_, keysym);
    x_.fakeKey(display_, code, True, 0);
    x_.fakeKey(display_, code, False, 0);
    x_.flush(display_);
  }

  // Waits until the column differs from `before`; the time of the change.
  Clock::time_point waitForChange(Window window, const std::string& before) {
    const Clock::time_point from = Clock::now();
    while (cursorColumn(window) == before) {
      if (since(from) > 5) throw std::runtime_error("the picture did not change");
    }
    return Clock::now();
  }

 private:
  X& x_;
  Display* display_ = nullptr;
};

// Xvfb on a display it picks itself, for as long as the object lives.
class VirtualServer {
 public:
  VirtualServer() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    server_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                 "1280x1280x24", "-nolisten", "tcp"},
        std::vector<std::string>{}, "", fds[1]);
    close(fds[1]);
    char number[16] = {};
    const ssize_t n = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    if (n <= 0) throw std::runtime_error("Xvfb did not start (scripts/install-deps)");
    name_ = ":" + std::string(number, std::strcspn(number, "\n"));
  }
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<Child> server_;
  std::string name_;
};

std::unique_ptr<Child> start(const Program& program, const std::string& display,
                             const TempDir& dir) {
  std::vector<std::string> environment = program.environment;
  environment.push_back("DISPLAY=" + display);
  return std::make_unique<Child>(program.argv, environment, dir.path());
}

Window waitForWindow(Screen& screen, const Program& program, const Child& child) {
  Window window = 0;
  while (!(window = screen.shown(program.title))) {
    if (since(child.started()) > 10) throw std::runtime_error(program.name + ": no window opened");
  }
  return window;
}

// From the fork to the start prompt's row in the window's pixels.
double firstPicture(Screen& screen, const Program& program, const std::string& display) {
  TempDir dir;
  const std::unique_ptr<Child> child = start(program, display, dir);
  const Window window = waitForWindow(screen, program, *child);
  for (;;) {
    const std::string row = screen.pixels(window, 0, (kPromptRow - 1) * 16, 640, 16);
    if (std::any_of(row.begin(), row.end(), [](char c) { return c != 0; })) break;
    if (since(child->started()) > 10) throw std::runtime_error(program.name + ": no prompt shown");
  }
  return since(child->started());
}

// A program started and brought to its main menu, its window where SDL put
// it (the middle of the screen) or moved to the top left corner, where the
// other's does not cover it.
struct AtMenu {
  AtMenu(Screen& screen, const Program& program, const std::string& display, bool moved)
      : dir(std::make_unique<TempDir>()), child(start(program, display, *dir)) {
    window = waitForWindow(screen, program, *child);
    if (moved) screen.move(window, 0, 0);
    // Mapped is not yet shown: the focus goes to it once it is.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screen.focus(window);
    const std::string before = screen.cursorColumn(window);
    screen.press(XK_Return);
    screen.waitForChange(window, before);
    // The game's entry sweep is silent under -nosound; let the menu settle.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  pid_t pid() const { return child->pid(); }

  std::unique_ptr<TempDir> dir;
  std::unique_ptr<Child> child;
  Window window = 0;
};

struct Idle {
  double cpu = 0;
  double seconds = 0;
  long wakeUps = 0;
  int threads = 0;
};

// Moves of the cursor, each waited for on the screen: their CPU time in all,
// and each one's time from the key to the changed picture.
struct Moves {
  double cpu = 0;
  std::vector<double> latencies;
};

Moves moves(Screen& screen, const AtMenu& program, const std::string& name) try {
  screen.focus(program.window);
  // The focus's own events are no part of a move.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Moves m;
  const double from = cpuSecondsFromClock(program.pid());
  for (int i = 0; i < kMovesPerRound; ++i) {
    const std::string before = screen.cursorColumn(program.window);
    const Clock::time_point sent = Clock::now();
    screen.press(XK_Down);
    m.latencies.push_back(
        std::chrono::duration<double>(screen.waitForChange(program.window, before) - sent).count());
  }
  m.cpu = cpuSecondsFromClock(program.pid()) - from;
  return m;
} catch (const std::runtime_error& e) {
  throw std::runtime_error(name + ": " + e.what());
}

std::string ratio(double value, double peerValue) {
  return peerValue > 0 ? printed("%.2fx the peer", value / peerValue) : "peer at 0";
}

std::string idleText(const Idle& m) {
  return printed("%.4f %% of a core (%.0f us in %.1f s), %ld wake-ups, %d thread%s",
                 100 * m.cpu / m.seconds, 1e6 * m.cpu, m.seconds, m.wakeUps, m.threads,
                 m.threads == 1 ? "" : "s");
}

void inWindow(const std::string& binary, std::vector<Figure>& figures) {
  X x;
  const VirtualServer server;
  Screen screen(x, server.name());
  const Program game{
      "game", {binary, "-window", "-nosound", "-nointro"}, {"ZARKOVEN_AUDIO=none"}, "ZARKOVEN"};
  const Program peer{"peer", {ZARKOVEN_SDL_PEER}, {}, "ZARKOVEN-PEER"};

  const InTurn starts = inTurn(
      kStarts, [&] { return firstPicture(screen, game, server.name()); },
      [&] { return firstPicture(screen, peer, server.name()); });
  figures.push_back(
      {"Window: first picture after start (fork to the prompt's pixels)",
       printed("%.1f ms; peer %.1f ms: %.2fx the peer", 1000 * starts.game, 1000 * starts.peer,
               starts.ratio),
       "<= 1.2x the peer",
       printed("Median of %d starts each, game and peer in turn, the ratio the median of each "
               "round's; from the fork to the first non-black pixel in the prompt's row, read "
               "back from the X server. The peer (bench/sdl_peer.c) opens SDL's video, a "
               "640x400 window and its surface, and draws a prompt as long in the same row.",
               kStarts)});

  // Both at their menus at once: idle over the same seconds, and the moves
  // in rounds, game and peer in turn, the ratio taken per round.
  const AtMenu g(screen, game, server.name(), false);
  const AtMenu p(screen, peer, server.name(), true);
  const double cpuBefore[2] = {cpuSecondsFromClock(g.pid()), cpuSecondsFromClock(p.pid())};
  const long switchesBefore[2] = {contextSwitches(g.pid()), contextSwitches(p.pid())};
  const Clock::time_point idleFrom = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
  Idle idle[2];
  const AtMenu* both[2] = {&g, &p};
  for (int i = 0; i < 2; ++i) {
    idle[i].seconds = since(idleFrom);
    idle[i].cpu = cpuSecondsFromClock(both[i]->pid()) - cpuBefore[i];
    idle[i].wakeUps = contextSwitches(both[i]->pid()) - switchesBefore[i];
    idle[i].threads = threadCount(both[i]->pid());
  }
  figures.push_back({"Window: idle at the main menu",
                     idleText(idle[0]) + "; peer: " + idleText(idle[1]), "0 wake-ups",
                     "CPU time from the CPU-time clock and context switches of all the "
                     "process's threads, over the same 5 s while both menus wait for a key."});

  std::vector<double> gameCpu, peerCpu, cpuRatios, gameLatencies, peerLatencies, latencyRatios;
  for (int round = 0; round < kRounds; ++round) {
    const Moves gm = moves(screen, g, game.name);
    const Moves pm = moves(screen, p, peer.name);
    gameCpu.push_back(gm.cpu / kMovesPerRound);
    peerCpu.push_back(pm.cpu / kMovesPerRound);
    cpuRatios.push_back(gm.cpu / pm.cpu);
    gameLatencies.insert(gameLatencies.end(), gm.latencies.begin(), gm.latencies.end());
    peerLatencies.insert(peerLatencies.end(), pm.latencies.begin(), pm.latencies.end());
    latencyRatios.push_back(median(gm.latencies) / median(pm.latencies));
  }
  figures.push_back(
      {"Window: CPU per cursor move",
       printed("%.0f us; peer %.0f us: %.2fx the peer", 1e6 * median(gameCpu),
               1e6 * median(peerCpu), median(cpuRatios)),
       "<= 1.5x the peer",
       printed("CPU time of all the process's threads over %d Down keys, each waited for on "
               "the screen, divided by their number; %d rounds, game and peer in turn, the "
               "medians of the rounds and of each round's ratio. The peer repaints the two "
               "cells and updates their two rectangles.",
               kMovesPerRound, kRounds)});
  const auto maxOf = [](const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
  };
  figures.push_back(
      {"Window: key press to changed picture",
       printed("%.2f ms median of %zu moves (max %.2f ms); peer %.2f ms (max %.2f ms): %.2fx "
               "the peer",
               1000 * median(gameLatencies), gameLatencies.size(), 1000 * maxOf(gameLatencies),
               1000 * median(peerLatencies), 1000 * maxOf(peerLatencies), median(latencyRatios)),
       "<= 1.2x the peer",
       "Down through XTEST, then the menu's cursor column read back from the X server until it "
       "changes; the ratio the median of each round's."});
  const long hwm[2] = {statusKb(g.pid(), "VmHWM:"), statusKb(p.pid(), "VmHWM:")};
  const long rss = statusKb(g.pid(), "VmRSS:");
  figures.push_back({"Window: peak memory at the main menu (VmHWM)",
                     printed("%.1f MB (VmRSS %.1f MB); peer %.1f MB: %s", hwm[0] / 1024.0,
                             rss / 1024.0, hwm[1] / 1024.0, ratio(hwm[0], hwm[1]).c_str()),
                     "", ""});
}

}  // namespace

std::vector<Figure> windowFigures(const std::string& binary) {
  std::vector<Figure> figures;
  try {
    inWindow(binary, figures);
  } catch (const std::exception& e) {
    figures.push_back(failed("Window: start, idle, CPU, latency, memory", e));
  }
  return figures;
}

}  // namespace zarkoven::bench
