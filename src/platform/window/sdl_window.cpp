// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/sdl_window.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/raster/picture.h"
#include "platform/sdl/sdl_library.h"
#include "platform/shown_text.h"
#include "platform/system/signals.h"
#include "platform/system/system_clock.h"
#include "platform/window/display_probe.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_pads.h"
#include "platform/window/x11_errors.h"
#include "platform/window/x11_size.h"

namespace zarkoven::window {

using raster::drawIcon;
using raster::Font;
using raster::kDefaultFontPath;
using raster::kIconSide;
using raster::kPictureHeight;
using raster::kPictureWidth;
using raster::PixelRect;
using raster::Placement;
using raster::placePicture;
using raster::Scaling;
using raster::scalingNamed;

struct Window::Sdl {
  const sdl::Functions& f = sdl::functions();
  bool videoOpen = false;
  SDL_Window* window = nullptr;
  // The picture as SDL sees it, over the window's own pixel buffer.
  SDL_Surface* picture = nullptr;
  // The picture at a whole multiple, in the window's format, before it is
  // smoothed on to a size that is none.
  SDL_Surface* prescaled = nullptr;

  // Made anew: none of the picture is on it yet.
  bool prescaledFresh = false;
  // What the last picture was drawn on, and where: the whole is drawn again
  // when any of it changes.
  SDL_Surface* drawnOn = nullptr;
  int drawnWidth = 0;
  int drawnHeight = 0;
  Placement placed;
  std::vector<SDL_Rect> blitted;
  // On X11, the window's X id and its size as the X server last gave it,
  // which the picture is placed in.
  bool watchingConfigure = false;
  unsigned long xWindow = 0;
  WindowSize configured;

  SDL_Surface* prescaledFor(int scale, Uint32 format) {
    if (prescaled && prescaled->w == kPictureWidth * scale && prescaled->format->format == format) {
      return prescaled;
    }
    if (prescaled) f.SDL_FreeSurface(prescaled);
    prescaled = f.SDL_CreateRGBSurfaceWithFormat(0, kPictureWidth * scale, kPictureHeight * scale,
                                                 32, format);
    prescaledFresh = true;
    return prescaled;
  }

  // Copies rectangles of the picture to `to`, each dot `scale` pixels square,
  // the picture's corner at (x, y); returns where they went there.
  const std::vector<SDL_Rect>& blitRects(const std::vector<PixelRect>& rects, SDL_Surface* to,
                                         int x, int y, int scale) {
    blitted.clear();
    for (const PixelRect& r : rects) {
      SDL_Rect from{r.x, r.y, r.width, r.height};
      SDL_Rect into{x + r.x * scale, y + r.y * scale, r.width * scale, r.height * scale};
      blitted.push_back(into);
      // A blit may clip its target rectangle; the rectangle kept is the
      // whole one, which the window's update clips in its turn.
      if (scale == 1) {
        f.SDL_UpperBlit(picture, &from, to, &into);
      } else {
        f.SDL_UpperBlitScaled(picture, &from, to, &into);
      }
    }
    return blitted;
  }
};

namespace {

// The longest a wait blocks before it looks for a termination signal, when no
// watcher could be started: SDL resumes its wait when a signal interrupts it.
constexpr double kSignalCheckSeconds = 0.5;
// Below this the rest of a timed wait is slept without SDL, whose waits count
// whole milliseconds.
constexpr double kFinalSleepSeconds = 0.002;
// How often the pads are read when nothing wakes the wait for them (a virtual
// pad, or no watcher), and for how long after a device came or went.
constexpr double kPadPollSeconds = 0.01;
constexpr double kPadSettleSeconds = 2;

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

bool displayNamed() { return named("DISPLAY") || named("WAYLAND_DISPLAY"); }

}  // namespace

bool Window::wantedWithoutAsking() { return !isatty(STDIN_FILENO) && displayNamed(); }

std::optional<Font> Window::loadFont(std::string& error) {
  return raster::loadConsoleFont(std::getenv("ZARKOVEN_FONT"), kDefaultFontPath, error);
}

Window::Window(const Font& font, MonotonicTime& time)
    : font_(font),
      time_(time),
      sdl_(std::make_unique<Sdl>()),
      picture_(font),
      pads_(std::make_unique<WindowPads>(sdl_->f)) {}

std::optional<DisplayProbe> Window::probeDisplay(std::string& error) {
  if (!displayNamed() && !named("SDL_VIDEODRIVER")) {
    error = "a janela não pôde ser aberta: não há tela (DISPLAY ou WAYLAND_DISPLAY)";
    return std::nullopt;
  }
  // Left to itself SDL tries one driver after the other, and the libraries
  // below it print each failure to standard error; it is told which drivers
  // reach a display instead, and the player is told which displays did not.
  // A driver the player named is SDL's to try.
  DisplayProbe probe;
  if (named("SDL_VIDEODRIVER")) return probe;
  // SDL is loaded while the X server answers the probe.
  probe = probeDisplays([] { sdl::functions(); });
  if (probe.drivers.empty()) {
    error = "a janela não pôde ser aberta: " + probe.problem;
    return std::nullopt;
  }
  return probe;
}

bool Window::startVideo(const DisplayProbe& probe, std::string& error) {
  Sdl& s = *sdl_;
  if (!s.f.video) {
    error = "a biblioteca SDL2 (libSDL2-2.0.so.0) não foi encontrada ou é antiga demais";
    return false;
  }
  if (!probe.drivers.empty()) s.f.SDL_SetHint(SDL_HINT_VIDEODRIVER, probe.drivers.c_str());
  // The game's own handlers end it properly on SIGINT and SIGTERM.
  s.f.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's own surface, drawn by the CPU: a 640x400 picture needs no
  // graphics card, and the game is spared a GL driver's hundred megabytes.
  s.f.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (named("DISPLAY")) letLateWakeUpsPass();
  const bool videoStarted = [&] {
    const signals::BlockedForNewThreads blocked;
    return s.f.SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }();
  if (!videoStarted) {
    error = "a janela não pôde ser aberta" +
            (probe.displays.empty() ? std::string() : " em " + probe.displays) + ": " +
            s.f.SDL_GetError();
    return false;
  }
  s.videoOpen = true;
  // Without a display SDL falls back to drivers that show nothing and take
  // no keys: a game there would wait for ever. They serve only when asked for.
  const char* current = s.f.SDL_GetCurrentVideoDriver();
  const std::string driver = current ? current : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "dummy" || driver == "offscreen" || driver == "evdev") &&
      !(asked && driver == asked)) {
    error = "a janela não pôde ser aberta: nenhuma tela respondeu";
    return false;
  }
  return true;
}

bool Window::makeWindow(std::string& error) {
  Sdl& s = *sdl_;
  const char* scaleSetting = std::getenv("ZARKOVEN_SCALE");
  scaling_ = scalingNamed(scaleSetting);
  // A value the window does not know is told, as a seed that is no seed is.
  if (scaleSetting && *scaleSetting && scaling_ != Scaling::Fill) {
    std::fprintf(stderr,
                 "zarkoven: ZARKOVEN_SCALE=%s ignorado: o valor que o jogo conhece é fill; a "
                 "janela segue ampliada por múltiplos inteiros.\n",
                 shownText(scaleSetting, 40).c_str());
  }
  // Filling at 4:3, the window starts as the VGA's monitor showed the mode.
  const int height = scaling_ == Scaling::Fill ? kPictureWidth * 3 / 4 : kPictureHeight;
  s.window =
      s.f.SDL_CreateWindow("ZARKOVEN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                           kPictureWidth, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (s.window) {
    s.picture =
        s.f.SDL_CreateRGBSurfaceWithFormatFrom(picture_.data(), kPictureWidth, kPictureHeight, 32,
                                               kPictureWidth * 4, SDL_PIXELFORMAT_RGB888);
  }
  if (!s.picture) {
    error = std::string("a janela não pôde ser aberta: ") + s.f.SDL_GetError();
    return false;
  }
  return true;
}

void Window::afterFirstPicture() {
  Sdl& s = *sdl_;
  std::vector<std::uint32_t> icon = drawIcon(font_);
  if (SDL_Surface* surface = s.f.SDL_CreateRGBSurfaceWithFormatFrom(
          icon.data(), kIconSide, kIconSide, 32, kIconSide * 4, SDL_PIXELFORMAT_RGB888)) {
    s.f.SDL_SetWindowIcon(s.window, surface);
    s.f.SDL_FreeSurface(surface);
  }
  s.f.SDL_SetWindowMinimumSize(s.window, kPictureWidth, kPictureHeight);
  s.f.SDL_StartTextInput();
  pads_->start(false);
}

std::unique_ptr<Window> Window::open(const Font& font, MonotonicTime& time, std::string& error) {
  const std::optional<DisplayProbe> probe = probeDisplay(error);
  if (!probe) return nullptr;
  std::unique_ptr<Window> w(new Window(font, time));
  if (!w->startVideo(*probe, error) || !w->makeWindow(error)) return nullptr;
  w->watcher_.start(w->sdl_->f.SDL_PushEvent);
  w->shown_ = w->banner_.screen();
  return w;
}

Window::~Window() { close(); }

void Window::finish(const TextScreen& last) {
  if (!sdl_->window) return;
  if (gameStarted_ && !finishing_ && !last.toText().empty()) {
    finishing_ = true;
    present(last);
    flush();
    while (queue_.empty() && !closeAsked_) pump(-1);
  }
  close();
}

void Window::close() {
  // The watcher calls into SDL: it stops before anything of SDL goes.
  watcher_.stop();
  pads_.reset();
  Sdl& s = *sdl_;
  if (s.picture) s.f.SDL_FreeSurface(s.picture);
  s.picture = nullptr;
  if (s.prescaled) s.f.SDL_FreeSurface(s.prescaled);
  s.prescaled = nullptr;
  if (s.window) s.f.SDL_DestroyWindow(s.window);
  s.window = nullptr;
  // Only the video: the speaker may still hold SDL's audio.
  if (s.videoOpen) s.f.SDL_QuitSubSystem(SDL_INIT_VIDEO);
  s.videoOpen = false;
}

void Window::printLine(std::string_view utf8) {
  banner_.printLine(utf8);
  if (gameStarted_) return;
  // Shown at the next wait, with the lines printed before it: lines printed
  // one after another are one picture.
  shown_ = banner_.screen();
  needsRedraw_ = true;
}

void Window::present(const TextScreen& screen) {
  gameStarted_ = true;
  if (screen != shown_) {
    shown_ = screen;
    needsRedraw_ = true;
  }
  // Drawn at once; the events that came meanwhile wait for the game's next
  // wait, which follows.
  if (needsRedraw_) redraw();
}

std::string Window::readKey() {
  // A closed window has no keys: the game has ended.
  while (queue_.empty() && sdl_->window) pump(-1);
  if (queue_.empty()) return keys::unknown;
  std::string key = std::move(queue_.front());
  queue_.pop_front();
  return key;
}

bool Window::waitForKey(double seconds) {
  const double deadline = time_.monotonicSeconds() + std::max(seconds, 0.0);
  pump(0);
  while (queue_.empty()) {
    const double remaining = deadline - time_.monotonicSeconds();
    if (remaining <= 0) break;
    pump(remaining);
  }
  return !queue_.empty();
}

void Window::flush() {
  pump(0);
  queue_.clear();
}

void Window::waitUntil(double deadline) {
  if (signals::pending()) signals::honourPending();
  for (;;) {
    const double remaining = deadline - time_.monotonicSeconds();
    if (remaining <= 0) return;
    const double early = remaining - kFinalSleepSeconds - remaining * kPollLateness;
    if (early <= 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
      return;
    }
    pump(early);
  }
}

void Window::pump(double seconds) {
  Sdl& s = *sdl_;
  if (!s.window) return;
  SDL_Event event;
  // A picture still to be drawn is shown before the wait, after what has
  // already come (a new size, say) has been handled.
  if (needsRedraw_ || seconds == 0) {
    takeEvents();
    if (needsRedraw_) redraw();
    if (seconds == 0 || !s.window) return;
  }
  if (!firstPictureShown_ && !needsRedraw_) {
    firstPictureShown_ = true;
    afterFirstPicture();
  }
  double slice = watcher_.wakesForSignals() ? seconds : kSignalCheckSeconds;
  if (seconds >= 0 && (slice < 0 || seconds < slice)) slice = seconds;
  // Awake for a held direction's next repeat, and to read the pads that
  // nothing else wakes the wait for.
  const double now = time_.monotonicSeconds();
  if (const std::optional<double> due = pads_->nextDue()) {
    slice = slice < 0 ? std::max(*due - now, 0.0) : std::clamp(*due - now, 0.0, slice);
  }
  if ((pads_->anyWithoutFile() || (pads_->any() && !watcher_.running()) ||
       now < padsSettleUntil_) &&
      (slice < 0 || slice > kPadPollSeconds)) {
    slice = kPadPollSeconds;
  }
  // A negative time is SDL's "until an event comes"; a repeat due within the
  // millisecond is taken at once.
  const int ms = slice < 0 ? -1 : static_cast<int>(std::ceil(slice * 1000));
  if (s.f.SDL_WaitEventTimeout(&event, ms)) handle(event);
  takeEvents();
  if (needsRedraw_) redraw();
}

void Window::takeEvents() {
  Sdl& s = *sdl_;
  SDL_Event event;
  // A pad opened here is read at once, a button it holds already with it.
  do {
    pads_->update();
    while (s.f.SDL_PollEvent(&event)) handle(event);
  } while (pads_->takeOpened());
  pads_->takeKeys(time_.monotonicSeconds(), queue_);
  watcher_.watchFiles(pads_->deviceFiles());
  if (signals::pending()) signals::honourPending();
}

void Window::handle(const SDL_Event& event) {
  if (pads_->handle(event, time_.monotonicSeconds())) return;
  if (event.type == SDL_USEREVENT && event.user.code == Watcher::kDevices) {
    // A device came or went, a pad maybe: SDL's word on it may come a little
    // after the device file's.
    pads_->start(false);
    padsSettleUntil_ = time_.monotonicSeconds() + kPadSettleSeconds;
    return;
  }
  if (const std::optional<WindowSize> size = configuredSize(event, sdl_->xWindow)) {
    if (*size != sdl_->configured) {
      sdl_->configured = *size;
      repaintAll();
    }
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      requestClose();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        requestClose();
      } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        keepMinimumSize(event.window.data1, event.window.data2);
        repaintAll();
      } else if (event.window.event != SDL_WINDOWEVENT_ENTER &&
                 event.window.event != SDL_WINDOWEVENT_LEAVE &&
                 event.window.event != SDL_WINDOWEVENT_FOCUS_GAINED &&
                 event.window.event != SDL_WINDOWEVENT_FOCUS_LOST &&
                 event.window.event != SDL_WINDOWEVENT_MOVED &&
                 event.window.event != SDL_WINDOWEVENT_TAKE_FOCUS) {
        // Exposed, shown, restored, a new display density: the whole picture
        // again. The pointer and the focus coming and going change nothing.
        repaintAll();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      repaintAll();
      break;
    case SDL_KEYDOWN: {
      const SDL_Keycode key = event.key.keysym.sym;
      const Uint16 modifiers = event.key.keysym.mod;
      if (togglesFullScreen(key, modifiers)) {
        if (event.key.repeat) break;
        Sdl& s = *sdl_;
        // Until the first switch SDL's size for the window is the real one;
        // from then on the X server's word is taken.
        if (!s.watchingConfigure) {
          s.watchingConfigure = true;
          s.f.SDL_GetWindowSize(s.window, &s.configured.width, &s.configured.height);
          s.xWindow = watchConfigure(s.f, s.window);
        }
        fullScreen_ = !fullScreen_;
        sdl_->f.SDL_SetWindowFullscreen(sdl_->window,
                                        fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        repaintAll();
      } else if ((modifiers & KMOD_CTRL) && key == SDLK_c) {
        // Ctrl-C ends the game in the window as it does in the terminal.
        requestClose();
      } else if (std::optional<std::string> pressed = keyOfPress(key, modifiers)) {
        queue_.push_back(std::move(*pressed));
      }
      break;
    }
    case SDL_TEXTINPUT:
      for (std::string& key : keysOfText(event.text.text)) queue_.push_back(std::move(key));
      break;
    default:
      break;
  }
}

void Window::requestClose() {
  if (finishing_) {
    closeAsked_ = true;
  } else if (onClose_) {
    onClose_();
  }
}

void Window::keepMinimumSize(int width, int height) {
  if (fullScreen_ || (width >= kPictureWidth && height >= kPictureHeight)) return;
  sdl_->f.SDL_SetWindowSize(sdl_->window, std::max(width, kPictureWidth),
                            std::max(height, kPictureHeight));
}

void Window::repaintAll() {
  repaintAll_ = true;
  needsRedraw_ = true;
}

void Window::redraw() {
  Sdl& s = *sdl_;
  needsRedraw_ = false;
  if (!s.window) return;
  const std::vector<PixelRect>& changed = picture_.draw(shown_);
  // Asked for anew each time: resizing or full screen replaces the surface.
  SDL_Surface* surface = s.f.SDL_GetWindowSurface(s.window);
  if (!surface) return;
  // SDL's size for the window may be one the display never gave it (full
  // screen that no window manager granted): the picture fits the real one.
  const int width = s.xWindow ? std::min(surface->w, s.configured.width) : surface->w;
  const int height = s.xWindow ? std::min(surface->h, s.configured.height) : surface->h;
  const Placement p = placePicture(width, height, scaling_);
  if (surface != s.drawnOn || surface->w != s.drawnWidth || surface->h != s.drawnHeight ||
      p != s.placed) {
    repaintAll_ = true;
  }
  if (!repaintAll_ && changed.empty()) return;
  s.drawnOn = surface;
  s.drawnWidth = surface->w;
  s.drawnHeight = surface->h;
  s.placed = p;
  if (p.exact()) {
    if (repaintAll_) {
      s.f.SDL_FillRect(surface, nullptr, 0);
      s.blitRects({{0, 0, kPictureWidth, kPictureHeight}}, surface, p.x, p.y, p.prescale);
      s.f.SDL_UpdateWindowSurface(s.window);
    } else {
      const std::vector<SDL_Rect>& updated = s.blitRects(changed, surface, p.x, p.y, p.prescale);
      s.f.SDL_UpdateWindowSurfaceRects(s.window, updated.data(), static_cast<int>(updated.size()));
    }
    repaintAll_ = false;
    return;
  }
  // Smoothed: the changed cells go to the sharp picture at a whole multiple,
  // which is then smoothed on to the window whole. Smoothing a part alone
  // would blend its edges differently from the whole.
  SDL_Rect target{p.x, p.y, p.width, p.height};
  SDL_Surface* prescaled =
      s.f.SDL_SoftStretchLinear ? s.prescaledFor(p.prescale, surface->format->format) : nullptr;
  if (prescaled) {
    if (s.prescaledFresh || repaintAll_) {
      s.blitRects({{0, 0, kPictureWidth, kPictureHeight}}, prescaled, 0, 0, p.prescale);
    } else {
      s.blitRects(changed, prescaled, 0, 0, p.prescale);
    }
    s.prescaledFresh = false;
  }
  if (repaintAll_) s.f.SDL_FillRect(surface, nullptr, 0);
  if (!prescaled || s.f.SDL_SoftStretchLinear(prescaled, nullptr, surface, &target) != 0) {
    s.f.SDL_UpperBlitScaled(s.picture, nullptr, surface, &target);
  }
  if (repaintAll_) {
    s.f.SDL_UpdateWindowSurface(s.window);
  } else {
    s.f.SDL_UpdateWindowSurfaceRects(s.window, &target, 1);
  }
  repaintAll_ = false;
}

std::vector<std::uint32_t> Window::readPixels(int& width, int& height) {
  Sdl& s = *sdl_;
  std::vector<std::uint32_t> out;
  if (!s.window) return out;
  SDL_Surface* surface = s.f.SDL_GetWindowSurface(s.window);
  SDL_Surface* copy =
      surface ? s.f.SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0) : nullptr;
  if (!copy) return out;
  width = copy->w;
  height = copy->h;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const char*>(copy->pixels) + y * copy->pitch);
    out.insert(out.end(), row, row + width);
  }
  s.f.SDL_FreeSurface(copy);
  for (std::uint32_t& p : out) p &= 0xFFFFFF;
  return out;
}

}  // namespace zarkoven::window
