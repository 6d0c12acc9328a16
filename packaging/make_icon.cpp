// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the game's icons, drawn from its own glyphs by the window's drawing
// code, as PNG files at build time: DIRECTORY/NxN/apps/zarkoven.png for each
// size N asked for. Every pixel of the font becomes a whole square of pixels,
// never a blend: a multiple of 64 shows the whole icon at that multiple; a
// smaller multiple of 16 has no room for the frame and shows the cell of the Z
// alone.
//
// Usage: make_icon FONT DIRECTORY SIZE...

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/raster/font.h"
#include "platform/raster/picture.h"

namespace {

using Pixels = std::vector<std::uint32_t>;

using zarkoven::raster::kIconCellSide;
constexpr int kZLeft = zarkoven::raster::kIconZColumn * kIconCellSide;
constexpr int kZTop = zarkoven::raster::kIconZRow * kIconCellSide;

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(v >> shift));
}

void chunk(std::vector<unsigned char>& png, const char* type,
           const std::vector<unsigned char>& data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  std::vector<unsigned char> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  put32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// The square of `side` pixels at (left, top) of a picture `width` wide, each
// pixel repeated `scale` times in both directions.
Pixels enlarged(const Pixels& picture, int width, int left, int top, int side, int scale) {
  Pixels out;
  out.reserve(static_cast<std::size_t>(side * scale) * side * scale);
  for (int y = 0; y < side * scale; ++y) {
    for (int x = 0; x < side * scale; ++x)
      out.push_back(picture[(top + y / scale) * width + left + x / scale]);
  }
  return out;
}

bool writePng(const std::filesystem::path& path, const Pixels& pixels, int side) {
  std::vector<unsigned char> raw;
  for (int y = 0; y < side; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < side; ++x) {
      const std::uint32_t p = pixels[y * side + x];
      raw.insert(raw.end(), {static_cast<unsigned char>(p >> 16),
                             static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)});
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packedSize);
  if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) {
    return false;
  }
  packed.resize(packedSize);

  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  put32(header, side);
  put32(header, side);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", {});
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zarkoven::raster;
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_icon FONT DIRECTORY SIZE...\n");
    return 2;
  }
  std::string error;
  const std::optional<Font> font = loadFont(argv[1], error);
  if (!font) {
    std::fprintf(stderr, "make_icon: %s\n", error.c_str());
    return 1;
  }
  const Pixels icon = drawIcon(*font);
  for (int i = 3; i < argc; ++i) {
    const int side = std::atoi(argv[i]);
    const bool whole = side > 0 && side % kIconSide == 0;
    if (!whole && (side <= 0 || side % kIconCellSide != 0)) {
      std::fprintf(stderr, "make_icon: %s is no multiple of %d pixels\n", argv[i], kIconCellSide);
      return 2;
    }
    const Pixels pixels =
        whole ? enlarged(icon, kIconSide, 0, 0, kIconSide, side / kIconSide)
              : enlarged(icon, kIconSide, kZLeft, kZTop, kIconCellSide, side / kIconCellSide);
    const std::string name = std::to_string(side) + "x" + std::to_string(side);
    const std::filesystem::path directory = std::filesystem::path(argv[2]) / name / "apps";
    std::error_code made;
    std::filesystem::create_directories(directory, made);
    if (made || !writePng(directory / "zarkoven.png", pixels, side)) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", (directory / "zarkoven.png").c_str());
      return 1;
    }
  }
  return 0;
}
