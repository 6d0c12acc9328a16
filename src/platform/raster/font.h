// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarkoven::raster {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// The console font the build was configured with (CMake's
// ZARKOVEN_CONSOLE_FONT; Debian's console-data has it at
// /usr/share/consolefonts/default8x16.psf.gz).
#ifndef ZARKOVEN_CONSOLE_FONT_PATH
// A program built apart from CMake's targets (the page's font tool, which is
// told its font) takes Debian's place.
#define ZARKOVEN_CONSOLE_FONT_PATH "/usr/share/consolefonts/default8x16.psf.gz"
#endif
inline constexpr const char* kDefaultFontPath = ZARKOVEN_CONSOLE_FONT_PATH;

// Where distributions keep their console fonts: Debian's console-data, then
// kbd's two places.
inline constexpr std::array<const char*, 3> kFontDirectories = {
    "/usr/share/consolefonts", "/usr/share/kbd/consolefonts", "/usr/lib/kbd/consolefonts"};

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

// Where the console font is looked for: the configured path, then a font of
// the same file name in each of kFontDirectories, each place once.
std::vector<std::string> consoleFontPlaces(const std::string& configured);

// The font `given` by the player when not null or empty (ZARKOVEN_FONT), else
// the first of consoleFontPlaces(configured) that exists. When none does,
// `error` names every place looked in.
std::optional<Font> loadConsoleFont(const char* given, const std::string& configured,
                                    std::string& error);

}  // namespace zarkoven::raster
