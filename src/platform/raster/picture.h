// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/raster/font.h"
#include "platform/text_screen.h"

namespace zarkoven::raster {

// The VGA text screen: 80 cells of 8x16 or 40 of 16x16 pixels, 25 rows.
inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = TextScreen::kRows * kGlyphHeight;

// Draws every cell of the screen into kPictureWidth x kPictureHeight pixels,
// row by row. In 40 columns each dot of a glyph is two pixels wide.
void drawPicture(const TextScreen& screen, const Font& font, std::span<std::uint32_t> pixels);

// A rectangle of the picture's pixels.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The picture of the game's screen as a window or a page shows it, kept
// between frames: each draw repaints only the cells that changed since the
// last and says where, so that a cursor move costs two cells, not the whole
// picture.
class Picture {
 public:
  explicit Picture(const Font& font);

  // Draws the screen and returns where its pixels changed: each run of
  // changed cells in a row is one rectangle, rows from the top. Everything
  // is drawn the first time, after forget() and when the number of columns
  // changes; nothing when the screen is the one drawn last.
  const std::vector<PixelRect>& draw(const TextScreen& screen);
  // The next draw repaints the whole picture.
  void forget() { drawnValid_ = false; }

  // kPictureWidth x kPictureHeight pixels, 0xRRGGBB, row by row.
  std::span<const std::uint32_t> pixels() const { return pixels_; }
  std::uint32_t* data() { return pixels_.data(); }

 private:
  const Font& font_;
  std::vector<std::uint32_t> pixels_;
  TextScreen drawn_;
  bool drawnValid_ = false;
  std::vector<PixelRect> changed_;
};

// The game's icon, kIconSide pixels square, row by row: the frame of its menus
// around the cursor, a Z, a heart and a sun, in the opening's 16x16 cells.
inline constexpr int kIconSide = 64;
inline constexpr int kIconCellSide = 16;
// The Z's cell (from 0), which the smallest icons show alone.
inline constexpr int kIconZColumn = 2;
inline constexpr int kIconZRow = 1;
std::vector<std::uint32_t> drawIcon(const Font& font);

// Where the picture goes in a drawable of the given size: the largest whole
// multiple that fits (at least 1), centred, the rest black.
struct Viewport {
  int x = 0;
  int y = 0;
  int scale = 1;
  int width() const { return kPictureWidth * scale; }
  int height() const { return kPictureHeight * scale; }
};
Viewport fitPicture(int drawableWidth, int drawableHeight);

// How the picture fills a drawable (ZARKOVEN_SCALE).
enum class Scaling {
  // By the largest whole multiple that fits: every dot a square of pixels.
  WholeMultiples,
  // As a 4:3 monitor showed the 640x400 mode: the largest 4:3 rectangle of the
  // drawable (its full height on a wide screen), the picture first drawn at
  // the largest whole multiple that fits in it, then smoothed on to its size.
  Fill,
};
// "fill" is Fill; unset, empty or anything else WholeMultiples.
Scaling scalingNamed(const char* setting);

// Where the picture goes: its rectangle in the drawable, centred, the rest
// black, and the whole multiple it is drawn at before it is smoothed to the
// rectangle (not at all when exact()). It always fits whole: a drawable
// smaller than the picture gets it smoothed down, never cut.
struct Placement {
  int x = 0;
  int y = 0;
  int width = kPictureWidth;
  int height = kPictureHeight;
  int prescale = 1;
  bool exact() const {
    return width == kPictureWidth * prescale && height == kPictureHeight * prescale;
  }
  friend bool operator==(const Placement&, const Placement&) = default;
};
Placement placePicture(int drawableWidth, int drawableHeight, Scaling scaling);

}  // namespace zarkoven::raster
