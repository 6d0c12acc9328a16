// SPDX-License-Identifier: GPL-2.0-or-later
// A small X client for the window's end-to-end tests: what a player sees in
// the game's window, read back as text through the console font, the colours
// it holds, a screenshot, and the close request a window manager sends.
//
// Usage: window_tool text WINDOW-ID      the 25 rows (40 columns when they fit)
//        window_tool colours WINDOW-ID   the colours outside the palette, if any
//        window_tool sharp WINDOW-ID     fails when the picture is not placed as
//                                        the game places it (ZARKOVEN_SCALE):
//                                        black around it, and when scaled by
//                                        whole multiples, every dot a block
//        window_tool shot WINDOW-ID FILE.ppm
//        window_tool same WINDOW-ID FILE.ppm  fails, saying how many pixels
//                                        differ, unless the window shows
//                                        exactly the screenshot
//        window_tool close WINDOW-ID

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/palette.h"
#include "platform/raster/font.h"
#include "platform/raster/picture.h"

namespace {

using zarkoven::raster::Font;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[y * width + x]; }
};

// A window that has just gone (the game ended) is no crash of the tool.
bool xFailed = false;
int onXError(Display*, XErrorEvent*) {
  xFailed = true;
  return 0;
}

Image grab(Display* display, Window window) {
  XWindowAttributes attributes{};
  Image image;
  if (!XGetWindowAttributes(display, window, &attributes) || xFailed) return image;
  XImage* x =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!x) return image;
  image.width = attributes.width;
  image.height = attributes.height;
  for (int y = 0; y < image.height; ++y) {
    for (int col = 0; col < image.width; ++col) {
      const unsigned long p = XGetPixel(x, col, y);
      image.pixels.push_back(static_cast<std::uint32_t>(
          ((p & x->red_mask) >> 16) << 16 | ((p & x->green_mask) >> 8) << 8 | (p & x->blue_mask)));
    }
  }
  XDestroyImage(x);
  return image;
}

// The picture's pixels as the window shows them, by their place in the
// 640x400 picture: where it is scaled by whole multiples, the first pixel of
// each block; where it is smoothed (ZARKOVEN_SCALE=fill), the pixel at the
// middle of the dot, which the smoothing leaves in its own colour, taken as
// the palette colour nearest to it.
struct Picture {
  const Image& image;
  zarkoven::raster::Placement place;

  explicit Picture(const Image& shown)
      : image(shown),
        place(zarkoven::raster::placePicture(
            shown.width, shown.height,
            zarkoven::raster::scalingNamed(std::getenv("ZARKOVEN_SCALE")))) {}

  std::uint32_t at(int px, int py) const {
    using zarkoven::raster::kPictureHeight;
    using zarkoven::raster::kPictureWidth;
    if (place.exact())
      return image.at(place.x + px * place.prescale, place.y + py * place.prescale);
    const std::uint32_t p = image.at(place.x + (2 * px + 1) * place.width / (2 * kPictureWidth),
                                     place.y + (2 * py + 1) * place.height / (2 * kPictureHeight));
    const auto distance = [p](std::uint32_t q) {
      int sum = 0;
      for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
        sum += d * d;
      }
      return sum;
    };
    const auto& palette = zarkoven::kTextPalette;
    return *std::min_element(palette.begin(), palette.end(), [&](std::uint32_t a, std::uint32_t b) {
      return distance(a) < distance(b);
    });
  }
};

// The code of the glyph the cell at picture pixel (left, top) shows (the one
// of the two colours that draws it being the foreground), or -1 when no glyph
// matches.
int decodeCell(const Picture& picture, const Font& font, int left, int top, int dot) {
  const std::uint32_t first = picture.at(left, top);
  std::uint32_t other = first;
  for (int y = 0; y < 16 && other == first; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t p = picture.at(left + x * dot, top + y);
      if (p != first) other = p;
    }
  }
  // One colour: a blank on black, else (as the logo draws) a full block.
  if (other == first) return first == 0 ? ' ' : 0xDB;
  for (std::uint32_t fg : {first, other}) {
    for (int pass = 0; pass < 2; ++pass) {
      // Printable codes first, so that a blank or a block reads as itself.
      for (int code = pass == 0 ? 32 : 1; code < (pass == 0 ? 256 : 32); ++code) {
        bool same = true;
        for (int y = 0; y < 16 && same; ++y) {
          for (int x = 0; x < 8 && same; ++x) {
            const bool lit = picture.at(left + x * dot, top + y) == fg;
            same = lit == font.lit(static_cast<std::uint8_t>(code), x, y);
          }
        }
        if (same) return code;
      }
    }
  }
  return -1;
}

int text(const Image& image, const Font& font) {
  const Picture picture(image);
  // The opening's 40 columns show in pairs of equal dots; try them first only
  // when every cell reads in them.
  for (int columns : {40, 80}) {
    const int dot = 80 / columns;
    std::vector<std::string> rows;
    bool all = true;
    for (int row = 0; row < 25 && all; ++row) {
      std::string line;
      for (int column = 0; column < columns; ++column) {
        const int code = decodeCell(picture, font, column * 8 * dot, row * 16, dot);
        if (code < 0) {
          all = columns == 80;
          line += '?';
        } else {
          zarkoven::appendUtf8(line, zarkoven::cp437ToUnicode(static_cast<std::uint8_t>(code)));
        }
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      rows.push_back(line);
    }
    if (!all) continue;
    for (const std::string& line : rows) std::printf("%s\n", line.c_str());
    return 0;
  }
  return 1;
}

int colours(const Image& image) {
  std::set<std::uint32_t> strange;
  for (std::uint32_t p : image.pixels) {
    const auto& palette = zarkoven::kTextPalette;
    if (std::find(palette.begin(), palette.end(), p) == palette.end()) strange.insert(p);
  }
  for (std::uint32_t p : strange) std::printf("%06X\n", p);
  return 0;
}

// Pixels that break the placement: outside the picture, not black; inside a
// picture scaled by whole multiples, unlike the first pixel of their dot.
int blurred(const Image& image) {
  const zarkoven::raster::Placement p = Picture(image).place;
  long wrong = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const bool inside = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
      if (inside && !p.exact()) continue;
      const std::uint32_t expected = inside ? image.at(p.x + (x - p.x) / p.prescale * p.prescale,
                                                       p.y + (y - p.y) / p.prescale * p.prescale)
                                            : 0;
      wrong += image.at(x, y) != expected;
    }
  }
  std::printf("%dx%d %s %dx%d at %d,%d from %d: %ld pixels off\n", image.width, image.height,
              p.exact() ? "sharp" : "smooth", p.width, p.height, p.x, p.y, p.prescale, wrong);
  return wrong == 0 ? 0 : 1;
}

int shot(const Image& image, const char* path) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return 1;
  std::fprintf(out, "P6\n%d %d\n255\n", image.width, image.height);
  for (std::uint32_t p : image.pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                  static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

int same(const Image& image, const char* path) {
  std::FILE* in = std::fopen(path, "rb");
  if (!in) return 2;
  int width = 0, height = 0, maximum = 0;
  const bool header = std::fscanf(in, "P6 %d %d %d", &width, &height, &maximum) == 3 &&
                      std::fgetc(in) != EOF && maximum == 255;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  const bool read = header && std::fread(rgb.data(), 1, rgb.size(), in) == rgb.size();
  std::fclose(in);
  if (!read) return 2;
  if (width != image.width || height != image.height) {
    std::printf("%dx%d, not %dx%d\n", image.width, image.height, width, height);
    return 1;
  }
  long differ = 0;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const std::uint32_t p = image.pixels[i];
    differ += rgb[3 * i] != ((p >> 16) & 0xFF) || rgb[3 * i + 1] != ((p >> 8) & 0xFF) ||
              rgb[3 * i + 2] != (p & 0xFF);
  }
  std::printf("%ld pixels differ\n", differ);
  return differ == 0 ? 0 : 1;
}

int close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: window_tool text|colours|sharp|shot|same|close WINDOW-ID [FILE.ppm]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_tool: no display\n");
    return 1;
  }
  XSetErrorHandler(onXError);
  const std::string command = argv[1];
  const Window window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
  int status = 2;
  if (command == "close") {
    status = close(display, window);
  } else {
    const Image image = grab(display, window);
    std::string error;
    const std::optional<zarkoven::raster::Font> font =
        zarkoven::raster::loadConsoleFont(nullptr, zarkoven::raster::kDefaultFontPath, error);
    if (image.pixels.empty()) {
      status = 1;
    } else if (command == "text" && font) {
      status = text(image, *font);
    } else if (command == "sharp") {
      status = blurred(image);
    } else if (command == "colours") {
      status = colours(image);
    } else if (command == "shot" && argc == 4) {
      status = shot(image, argv[3]);
    } else if (command == "same" && argc == 4) {
      status = same(image, argv[3]);
    }
  }
  XCloseDisplay(display);
  return status;
}
