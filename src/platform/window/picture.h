// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/palette.h"
#include "platform/text_screen.h"
#include "platform/window/font.h"

namespace zarkoven::window {

// The VGA text screen: 80 cells of 8x16 or 40 of 16x16 pixels, 25 rows.
inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = TextScreen::kRows * kGlyphHeight;

// The VGA's colours, which the terminal sends too where it can.
inline constexpr const std::array<std::uint32_t, 16>& kPalette = kTextPalette;

// Draws every cell of the screen into kPictureWidth x kPictureHeight pixels,
// row by row. In 40 columns each dot of a glyph is two pixels wide.
void drawPicture(const TextScreen& screen, const Font& font, std::span<std::uint32_t> pixels);

// The game's icon, kIconSide pixels square, row by row: the frame of its menus
// around the cursor, a Z, a heart and a sun, in the opening's 16x16 cells.
inline constexpr int kIconSide = 64;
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

}  // namespace zarkoven::window
