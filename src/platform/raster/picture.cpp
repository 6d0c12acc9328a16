// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/raster/picture.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>

#include "platform/palette.h"

namespace zarkoven::raster {

namespace {

// The pixels of one cell: its glyph's dots, each `dotWidth` pixels wide, in
// the cell's colours, in a picture `width` pixels wide.
void drawCell(std::span<std::uint32_t> pixels, const Font& font, int row, int column,
              const Cell& cell, int dotWidth, int width = kPictureWidth) {
  // The masks keep any colour number within the 16 entries of the palette.
  const std::uint32_t fg = kTextPalette[cell.fg & 15];
  const std::uint32_t bg = kTextPalette[cell.bg & 15];
  const int cellWidth = kGlyphWidth * dotWidth;
  // Rows and columns count from 1. With dots one pixel wide, the cell at row 2, column 3 starts at
  // pixel 16 * width + 16.
  std::uint32_t* line = &pixels[static_cast<std::size_t>(row - 1) * kGlyphHeight * width +
                                static_cast<std::size_t>(column - 1) * cellWidth];
  for (int y = 0; y < kGlyphHeight; ++y, line += width) {
    // The leftmost dot is the high bit, and each shift brings the next one under the 0x80 test: a
    // byte of 0xC0 lights the two leftmost dots.
    unsigned bits = font.glyphs[cell.code][y];
    std::uint32_t* pixel = line;
    for (int dot = 0; dot < kGlyphWidth; ++dot, bits <<= 1) {
      const std::uint32_t colour = (bits & 0x80) ? fg : bg;
      for (int i = 0; i < dotWidth; ++i) *pixel++ = colour;
    }
  }
}

// The picture keeps its width whatever the column count, so half as many columns get dots twice as
// wide.
int dotWidthOf(const TextScreen& screen) {
  return kPictureWidth / (screen.columns() * kGlyphWidth);
}

}  // namespace

// Paints every cell and remembers nothing between calls, unlike Picture::draw. The span must hold
// exactly one picture, since drawCell computes its offsets without checks.
void drawPicture(const TextScreen& screen, const Font& font, std::span<std::uint32_t> pixels) {
  assert(pixels.size() == static_cast<std::size_t>(kPictureWidth * kPictureHeight));
  const int dotWidth = dotWidthOf(screen);
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      drawCell(pixels, font, row, column, screen.at(row, column), dotWidth);
    }
  }
}

Picture::Picture(const Font& font)
    : font_(font), pixels_(static_cast<std::size_t>(kPictureWidth * kPictureHeight)) {}

// Repaints the cells that differ from the last screen drawn and returns their rectangles, one per
// unbroken run in a row. The result refers to a member that the next call clears, so it must be
// used before then.
const std::vector<PixelRect>& Picture::draw(const TextScreen& screen) {
  changed_.clear();
  // Another column count changes the width of a cell, so nothing painted before can be kept.
  const bool everything = !drawnValid_ || drawn_.columns() != screen.columns();
  const int dotWidth = dotWidthOf(screen);
  const int cellWidth = kGlyphWidth * dotWidth;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    // A row's cells lie side by side: most rows of a cursor move are found
    // unchanged at one comparison.
    if (!everything &&
        std::memcmp(&drawn_.at(row, 1), &screen.at(row, 1),
                    sizeof(Cell) * static_cast<std::size_t>(screen.columns())) == 0) {
      continue;
    }
    int runStart = 0;
    // The loop goes one column past the last, where `changed` is false without reading a cell, so
    // that a run touching the right edge is closed too.
    for (int column = 1; column <= screen.columns() + 1; ++column) {
      const bool changed = column <= screen.columns() &&
                           (everything || drawn_.at(row, column) != screen.at(row, column));
      if (changed) {
        drawCell(pixels_, font_, row, column, screen.at(row, column), dotWidth);
        if (runStart == 0) runStart = column;
      } else if (runStart != 0) {
        // With cells 8 pixels wide, a change in columns 3 to 5 is closed at column 6 and gives x =
        // 16 and a width of 24.
        changed_.push_back({(runStart - 1) * cellWidth, (row - 1) * kGlyphHeight,
                            (column - runStart) * cellWidth, kGlyphHeight});
        runStart = 0;
      }
    }
  }
  // Copied only after the loop, which needs the old cells for its comparisons.
  drawn_ = screen;
  drawnValid_ = true;
  return changed_;
}

std::vector<std::uint32_t> drawIcon(const Font& font) {
  struct IconCell {
    std::uint8_t code;
    std::uint8_t fg;
  };
  constexpr int kCells = kIconSide / kIconCellSide;
  constexpr IconCell kRows[kCells][kCells] = {{{0xDA, 15}, {0xC4, 15}, {0xC4, 15}, {0xBF, 15}},
                                              {{0xB3, 15}, {0x10, 14}, {'Z', 11}, {0xB3, 15}},
                                              {{0xB3, 15}, {0x03, 12}, {0x0F, 6}, {0xB3, 15}},
                                              {{0xC0, 15}, {0xC4, 15}, {0xC4, 15}, {0xD9, 15}}};
  // These checks tie the drawing to the header's constants: the Z must be where they say, and a
  // cell must be square, 8 dots of two pixels by 16 rows.
  static_assert(kRows[kIconZRow][kIconZColumn].code == 'Z');
  static_assert(kIconCellSide == 2 * kGlyphWidth && kIconCellSide == kGlyphHeight);
  // Its cells alone, as the opening draws them, dots two pixels wide.
  std::vector<std::uint32_t> icon(kIconSide * kIconSide);
  for (int row = 0; row < kCells; ++row) {
    for (int column = 0; column < kCells; ++column) {
      // The icon's own side is passed as the width, so that each pixel row steps through the icon
      // and not through a full picture.
      drawCell(icon, font, row + 1, column + 1,
               Cell{kRows[row][column].code, kRows[row][column].fg, 1}, 2, kIconSide);
    }
  }
  return icon;
}

Viewport fitPicture(int drawableWidth, int drawableHeight) {
  Viewport v;
  // The scale is never below 1, so a drawable smaller than the picture gives negative offsets and
  // the picture hangs over its edges evenly.
  v.scale = std::max(1, std::min(drawableWidth / kPictureWidth, drawableHeight / kPictureHeight));
  v.x = (drawableWidth - v.width()) / 2;
  v.y = (drawableHeight - v.height()) / 2;
  return v;
}

Scaling scalingNamed(const char* setting) {
  // Only the exact word "fill" selects Fill; null and any other text mean whole multiples.
  return setting && std::string_view(setting) == "fill" ? Scaling::Fill : Scaling::WholeMultiples;
}

Placement placePicture(int drawableWidth, int drawableHeight, Scaling scaling) {
  // A drawable of no size is treated as one pixel, which keeps the results positive.
  const int w = std::max(drawableWidth, 1);
  const int h = std::max(drawableHeight, 1);
  Placement p;
  if (scaling == Scaling::WholeMultiples && w >= kPictureWidth && h >= kPictureHeight) {
    const Viewport v = fitPicture(w, h);
    p = Placement{v.x, v.y, v.width(), v.height(), v.scale};
    return p;
  }
  // The shape the picture keeps: the drawable's largest rectangle of it.
  const int shapeWidth = scaling == Scaling::Fill ? 4 : kPictureWidth;
  // Fill stretches the picture to 4:3. The picture's own shape is used for whole multiples when
  // the drawable is too small for even one.
  const int shapeHeight = scaling == Scaling::Fill ? 3 : kPictureHeight;
  // Cross-multiplying compares the two shapes without rounding. For Fill in 1920x1080, 5760 is
  // more than 4320, so the height limits: the width becomes 1080 * 4 / 3 = 1440 and x becomes 240.
  if (static_cast<long>(w) * shapeHeight <= static_cast<long>(h) * shapeWidth) {
    p.width = w;
    p.height = std::max(1, static_cast<int>(static_cast<long>(w) * shapeHeight / shapeWidth));
  } else {
    p.height = h;
    p.width = std::max(1, static_cast<int>(static_cast<long>(h) * shapeWidth / shapeHeight));
  }
  // The whole number of times the picture fits in the placed rectangle, and 1 when the rectangle
  // is smaller than the picture.
  p.prescale = std::max(1, std::min(p.width / kPictureWidth, p.height / kPictureHeight));
  p.x = (w - p.width) / 2;
  p.y = (h - p.height) / 2;
  return p;
}

}  // namespace zarkoven::raster
