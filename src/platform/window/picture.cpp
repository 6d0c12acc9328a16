/*
 * Turns text cells into palette-coloured pixels, and works out the whole-number scale and centred
 * position at which that picture fits a drawable.
 */
#include "platform/window/picture.h"

#include <algorithm>
#include <cassert>

namespace zarkoven::window {

void drawPicture(const TextScreen& screen, const Font& font, std::span<std::uint32_t> pixels) {
  assert(pixels.size() == static_cast<std::size_t>(kPictureWidth * kPictureHeight));
  // 80 columns give 640 / (80 * 8) = 1 pixel per dot, 40 give 2.
  const int dotWidth = kPictureWidth / (screen.columns() * kGlyphWidth);
  const int cellWidth = kGlyphWidth * dotWidth;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      const Cell cell = screen.at(row, column);
      // The mask keeps the index within the 16 palette entries.
      const std::uint32_t fg = kPalette[cell.fg & 15];
      const std::uint32_t bg = kPalette[cell.bg & 15];
      const int left = (column - 1) * cellWidth;
      for (int y = 0; y < kGlyphHeight; ++y) {
        std::uint32_t* line = &pixels[((row - 1) * kGlyphHeight + y) * kPictureWidth + left];
        for (int x = 0; x < cellWidth; ++x)
          line[x] = font.lit(cell.code, x / dotWidth, y) ? fg : bg;
      }
    }
  }
}

Viewport fitPicture(int drawableWidth, int drawableHeight) {
  Viewport v;
  // For 1920x1080, min(3, 2) gives 2, so x is 320 and y 140; a 600x300 drawable keeps scale 1 with
  // negative offsets.
  v.scale = std::max(1, std::min(drawableWidth / kPictureWidth, drawableHeight / kPictureHeight));
  v.x = (drawableWidth - v.width()) / 2;
  v.y = (drawableHeight - v.height()) / 2;
  return v;
}

}  // namespace zarkoven::window
