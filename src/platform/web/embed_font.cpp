// SPDX-License-Identifier: GPL-2.0-or-later
// Build-time tool of the page: reads the console font with the shared PSF
// reader and writes its 256 glyphs as the C++ definition of kConsoleFont.
//
// Usage: embed_font FONT.psf[.gz] OUTPUT.cpp

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "platform/raster/font.h"

int main(int argc, char** argv) {
  using namespace zarkoven::raster;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FONT OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  std::string error;
  const std::optional<Font> font = loadFont(argv[1], error);
  if (!font) {
    std::fprintf(stderr, "embed_font: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(argv[2]);
  out << "// The glyphs of " << argv[1] << ", written by embed_font.\n\n"
      << "#include \"platform/web/console_font.h\"\n\n"
      << "namespace zarkoven::web {\n\n"
      << "const raster::Font kConsoleFont{{{\n";
  for (const auto& glyph : font->glyphs) {
    out << "    {{";
    for (std::size_t row = 0; row < glyph.size(); ++row) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "%s0x%02X", row ? ", " : "", glyph[row]);
      out << byte;
    }
    out << "}},\n";
  }
  out << "}}};\n\n}  // namespace zarkoven::web\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "embed_font: %s could not be written\n", argv[2]);
    return 1;
  }
  return 0;
}
