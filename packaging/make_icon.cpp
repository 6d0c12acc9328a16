// Writes the game's icon, drawn from its own glyphs by the window's drawing
// code, as a PNG at build time.
//
// Usage: make_icon OUTPUT.png

#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/window/font.h"
#include "platform/window/picture.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  using namespace zarkoven;
  using namespace zarkoven::window;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTPUT.png\n");
    return 2;
  }
  std::string error;
  const std::optional<Font> font = loadFont(kDefaultFontPath, error);
  if (!font) {
    std::fprintf(stderr, "make_icon: %s\n", error.c_str());
    return 1;
  }
  const std::vector<std::uint32_t> pixels = drawIcon(*font);

  std::vector<unsigned char> raw;
  for (int y = 0; y < kIconSide; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < kIconSide; ++x) {
      const std::uint32_t p = pixels[y * kIconSide + x];
      raw.insert(raw.end(), {static_cast<unsigned char>(p >> 16),
                             static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)});
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packedSize);
  if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) {
    return 1;
  }
  packed.resize(packedSize);

  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  put32(header, kIconSide);
  put32(header, kIconSide);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", {});
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
