// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zarkoven::raster {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// The console font of the Debian package console-data, in code page 437 order
// (or mapped to it through its Unicode table).
inline constexpr const char* kDefaultFontPath = "/usr/share/consolefonts/default8x16.psf.gz";

// The 256 glyphs of code page 437, one byte per row, the leftmost pixel in the
// high bit.
struct Font {
  std::array<std::array<std::uint8_t, kGlyphHeight>, 256> glyphs{};

  bool lit(std::uint8_t code, int x, int y) const { return (glyphs[code][y] >> (7 - x)) & 1; }
};

// A PSF font (version 1 or 2) of 8x16 glyphs. Glyphs are found by their
// Unicode characters when the font has a table of them, else taken in order.
// On failure `error` says why, in a phrase for the player.
std::optional<Font> parsePsf(std::span<const std::uint8_t> data, std::string& error);

// Reads and parses a font file, gzip-compressed or plain. zlib is opened at run
// time, so that the terminal front end never maps it.
std::optional<Font> loadFont(const std::string& path, std::string& error);

}  // namespace zarkoven::raster
