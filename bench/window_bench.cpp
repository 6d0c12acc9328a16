// SPDX-License-Identifier: GPL-2.0-or-later
// The real binary in its window under a virtual X server: idle CPU at the main
// menu, key press (through XTEST) to the changed picture, and peak memory.
// libX11 and libXtst are opened at run time, so that the benchmark builds
// without their development files.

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
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"

namespace zarkoven::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMoves = 30;
constexpr double kIdleSeconds = 5;

// Seconds since `from`, on a clock that never goes back, so the timeouts and latencies cannot be
// upset by a change of the system time.
double since(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// A child process, ended and reaped when it goes out of scope.
class Child {
 public:
  // Forks and runs argv[0], looked up in PATH, with its standard streams on /dev/null. An empty
  // directory keeps the current one. `keepFd` is the one descriptor above the standard three that
  // the program inherits; -1 means none. The parent only learns of a failed fork, not of a failed
  // exec.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
        const std::string& directory, int keepFd = -1) {
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
      // putenv keeps the pointer rather than a copy. The strings live in the child's copy of the
      // parent's memory, which lasts until execvp has passed them on.
      for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      // Drops what was inherited from the benchmark, such as pipe ends and the X connection, as
      // well as the /dev/null descriptor opened above.
      for (int fd = 3; fd < 256; ++fd) {
        if (fd != keepFd) close(fd);
      }
      execvp(args[0], args.data());
      // Reached only if execvp failed. _exit leaves out the exit handlers and the buffered output
      // copied from the parent, which would otherwise run or be written twice.
      _exit(127);
    }
  }
  // The wait has no time limit, so the program has to end on SIGTERM.
  ~Child() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // A copy would signal and reap the same process a second time, when its number may belong to
  // another.
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// The few Xlib and XTEST calls the measurement needs.
struct X {
  // decltype only takes the function's type from the header and does not refer to the function
  // itself, so nothing has to be linked.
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
  // The XTEST header is not included, so this signature is written out by hand and must match
  // XTestFakeKeyEvent.
  int (*fakeKey)(Display*, unsigned, Bool, unsigned long) = nullptr;

  X() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xtst) throw std::runtime_error("libX11 or libXtst missing");
    // Casts the symbol to the type of the pointer it fills. A missing symbol throws with its name,
    // so a constructed X has every pointer set.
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
    bind(fakeKey, xtst, "XTestFakeKeyEvent");
  }
};

// Returns the first direct child of the root window with the title ZARKOVEN, or 0 if there is none
// yet. Looking one level deep is enough here because no window manager is started that could put
// the window inside a frame.
Window findWindow(X& x, Display* display) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (x.queryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      // Windows without a title are passed over. Xlib allocates the name and the list of children,
      // so both are given back through XFree.
      if (x.fetchName(display, children[i], &name) && name) {
        if (std::strcmp(name, "ZARKOVEN") == 0) found = children[i];
        x.free(name);
      }
    }
    if (children) x.free(children);
  }
  return found;
}

// The pixels of the menu's cursor column (column 2, rows 1-15).
std::string cursorColumn(X& x, Display* display, Window window) {
  // With cells of 8 by 16 pixels, column 2 starts at x = 8, and 15 rows make a strip 240 pixels
  // high from the top edge.
  XImage* image = x.getImage(display, window, 8, 0, 8, 15 * 16, AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("XGetImage failed");
  // The raw lines with any padding, fit only for comparing one picture with another. They are
  // copied before the image and its data are destroyed.
  std::string bytes(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
  // This is what the XDestroyImage macro calls, so no further symbol has to be bound.
  image->f.destroy_image(image);
  return bytes;
}

// Sends the key down and up without delay. XTEST keys go to the window with the focus, so inWindow
// must have set it first.
void press(X& x, Display* display, unsigned long keysym) {
  const unsigned code = x.keysymToKeycode(display, keysym);
  x.fakeKey(display, code, True, 0);
  x.fakeKey(display, code, False, 0);
  // Xlib buffers requests; without the flush the key might not leave before the next call that
  // needs a reply.
  x.flush(display);
}

// Waits until the column differs from `before`; the time of the change.
Clock::time_point waitForChange(X& x, Display* display, Window window, const std::string& before) {
  const Clock::time_point from = Clock::now();
  // Polls without sleeping, since a sleep would be added to the latency. Each turn is a full round
  // trip to the server, which limits how finely the change can be timed.
  while (cursorColumn(x, display, window) == before) {
    if (since(from) > 5) throw std::runtime_error("the picture did not change");
  }
  return Clock::now();
}

// Starts the server, then the game, and measures idle CPU, cursor moves and memory in turn.
// Figures are appended as they are ready, so those already taken survive a later error. Locals are
// destroyed in reverse order: the game ends before its directory and the server go.
void inWindow(const std::string& binary, std::vector<Figure>& figures) {
  X x;
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // With -displayfd, Xvfb picks a free display itself and writes its number to the pipe, so the
  // benchmark needs no fixed number. That descriptor must stay open in the child, hence keepFd.
  Child server({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                "-nolisten", "tcp"},
               {}, "", fds[1]);
  // With the parent's copy of the write end closed, the read below returns 0 if Xvfb exits without
  // a word, instead of blocking for good.
  close(fds[1]);
  char number[16] = {};
  // One byte is held back so that the zero-filled buffer stays terminated for strcspn.
  const ssize_t n = read(fds[0], number, sizeof number - 1);
  close(fds[0]);
  if (n <= 0) throw std::runtime_error("Xvfb did not start (scripts/install-deps)");
  // "99" and a newline, for example, become ":99".
  const std::string displayName = ":" + std::string(number, std::strcspn(number, "\n"));
  Display* display = x.openDisplay(displayName.c_str());
  if (!display) throw std::runtime_error("cannot open " + displayName);

  TempDir dir;
  const Clock::time_point started = Clock::now();
  Child game({binary, "-window", "-nosound", "-nointro"},
             {"DISPLAY=" + displayName, "ZARKOVEN_AUDIO=none"}, dir.path());
  Window window = 0;
  // Found, and mapped: the focus cannot go to a window not yet shown.
  const auto viewable = [&](Window w) {
    XWindowAttributes attributes{};
    return x.getWindowAttributes(display, w, &attributes) && attributes.map_state == IsViewable;
  };
  // The search runs first and viewable is asked only about a window that was found. The window is
  // looked up again on each turn.
  while (!(window = findWindow(x, display)) || !viewable(window)) {
    if (since(started) > 10) throw std::runtime_error("no window opened");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double opened = since(started);
  x.setInputFocus(display, window, RevertToParent, CurrentTime);
  // Waits until the server has handled the focus request, so the first key cannot overtake it.
  x.sync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // The picture must be taken before the key is sent. Taken later, it could already show the
  // change, and waitForChange would run into its timeout.
  std::string before = cursorColumn(x, display, window);
  press(x, display, XK_Return);
  waitForChange(x, display, window, before);
  // The entry sweep is silent under -nosound; let the menu settle.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const double cpuBefore = cpuSecondsFromClock(game.pid());
  const Clock::time_point idleFrom = Clock::now();
  // The benchmark sends the server nothing during this sleep, so it gives the game no work of its
  // own making.
  std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
  const double wall = since(idleFrom);
  const double cpuUsed = cpuSecondsFromClock(game.pid()) - cpuBefore;
  figures.push_back(
      {"Window: CPU while the main menu waits 5 s for a key",
       printed("%.4f %% of a core (%.0f us in %.1f s)", 100 * cpuUsed / wall, 1e6 * cpuUsed, wall),
       "< 0.5 %", "the game in its window under Xvfb, CPU time from its CPU-time clock"});

  std::vector<double> latencies;
  // Each Down must alter the cursor column, or waitForChange throws after 5 s and the latency
  // figure is not reported.
  for (int i = 0; i < kMoves; ++i) {
    before = cursorColumn(x, display, window);
    // The clock starts before the key is sent, so a latency also holds the sending and the picture
    // reads up to the one that shows the change.
    const Clock::time_point sent = Clock::now();
    press(x, display, XK_Down);
    latencies.push_back(
        std::chrono::duration<double>(waitForChange(x, display, window, before) - sent).count());
  }
  figures.push_back({"Window: key press to changed picture",
                     printed("%.2f ms median of %d moves (max %.2f ms)", 1000 * median(latencies),
                             kMoves, 1000 * *std::max_element(latencies.begin(), latencies.end())),
                     "< 5 ms",
                     "Down through XTEST, then the menu's cursor column read back from the X "
                     "server until it changes"});
  // Read after the cursor moves, so the peak covers them as well as the start.
  figures.push_back({"Window: peak memory at the main menu (VmHWM)",
                     printed("%.1f MB (VmRSS %.1f MB; window open %.0f ms after start)",
                             statusKb(game.pid(), "VmHWM:") / 1024.0,
                             statusKb(game.pid(), "VmRSS:") / 1024.0, 1000 * opened),
                     "", ""});
  // Closed while the server is still running; the children are ended only after this, when the
  // locals go out of scope.
  x.closeDisplay(display);
}

}  // namespace

// After an error the list holds the figures finished before it, followed by one failed entry.
std::vector<Figure> windowFigures(const std::string& binary) {
  std::vector<Figure> figures;
  try {
    inWindow(binary, figures);
  } catch (const std::exception& e) {
    figures.push_back(failed("Window: CPU, latency, memory", e));
  }
  return figures;
}

}  // namespace zarkoven::bench
