// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/raster/font.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/cp437.h"

namespace zarkoven::raster {
namespace {

// Turns a PSF console font, gzip-compressed or plain, into 256 glyphs in code page 437 order.
// loadConsoleFont settles on a path, loadFont reads that file through zlib, and parsePsf picks out
// the glyphs. Within parsePsf, layoutOf must accept the header and sizes first, because readTable
// and the glyph copy rely on its offsets. A failure at any stage returns no font and leaves a
// Portuguese phrase in `error`, which loadFont completes with the path.
constexpr std::size_t kPsf1Header = 4;
constexpr std::size_t kPsf2Header = 32;
constexpr std::uint8_t kPsf1Has512 = 0x01;
constexpr std::uint8_t kPsf1HasTable = 0x02;
constexpr std::uint32_t kPsf2HasTable = 0x01;

// The caller must have checked that four bytes exist at `at`. The top byte is widened to unsigned
// before its shift, since a value of 0x80 or more would not fit a signed int.
std::uint32_t le32(std::span<const std::uint8_t> d, std::size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// Offsets count from the start of the file, so 0 can stand for no table: a table comes after the
// glyphs.
struct Layout {
  std::size_t glyphsAt = 0;
  std::size_t count = 0;
  std::size_t bytesPerGlyph = 0;
  std::size_t tableAt = 0;  // 0: no Unicode table
  bool utf8Table = false;
};

// Reads either header into one Layout, then applies the same checks to both, so callers need not
// know the version except through utf8Table.
std::optional<Layout> layoutOf(std::span<const std::uint8_t> d, std::string& error) {
  Layout layout;
  unsigned width = 0, height = 0;
  if (d.size() >= kPsf1Header && d[0] == 0x36 && d[1] == 0x04) {
    width = 8;
    height = d[3];
    layout.glyphsAt = kPsf1Header;
    layout.count = (d[2] & kPsf1Has512) ? 512 : 256;
    layout.bytesPerGlyph = height;
    // With 256 glyphs of 16 bytes the table starts at 4 + 256 * 16 = 4100.
    if (d[2] & kPsf1HasTable) layout.tableAt = layout.glyphsAt + layout.count * height;
  } else if (d.size() >= kPsf2Header && le32(d, 0) == 0x864AB572) {
    layout.glyphsAt = le32(d, 8);
    layout.count = le32(d, 16);
    layout.bytesPerGlyph = le32(d, 20);
    height = le32(d, 24);
    width = le32(d, 28);
    if (le32(d, 12) & kPsf2HasTable)
      layout.tableAt = layout.glyphsAt + layout.count * layout.bytesPerGlyph;
    layout.utf8Table = true;
  } else {
    error = "não é uma fonte PSF";
    return std::nullopt;
  }
  // Rows are one byte wide, so a glyph of 16 rows must take exactly 16 bytes; the copy in parsePsf
  // counts on it.
  if (width != kGlyphWidth || height != kGlyphHeight || layout.bytesPerGlyph != kGlyphHeight) {
    error = "a fonte não é de 8x16 pontos";
    return std::nullopt;
  }
  // At least 256 glyphs are needed because a font without a table is indexed by the character code
  // itself. The table is not checked here; readTable keeps its own bounds.
  if (layout.count < 256 || layout.glyphsAt + layout.count * layout.bytesPerGlyph > d.size()) {
    error = "a fonte está incompleta";
    return std::nullopt;
  }
  return layout;
}

// Glyph index by Unicode character, from the table after the glyphs: each
// glyph's characters, then (after a separator) sequences that are skipped.
std::vector<std::pair<char32_t, std::size_t>> readTable(std::span<const std::uint8_t> d,
                                                        const Layout& layout) {
  std::vector<std::pair<char32_t, std::size_t>> entries;
  std::size_t at = layout.tableAt;
  // A table cut short ends the loop early and leaves the remaining glyphs without entries.
  for (std::size_t glyph = 0; glyph < layout.count && at < d.size(); ++glyph) {
    bool inSequences = false;
    if (layout.utf8Table) {
      // 0xFF ends a glyph's list and 0xFE opens a sequence. Neither byte occurs in valid UTF-8, so
      // both can be looked for before decoding.
      while (at < d.size() && d[at] != 0xFF) {
        if (d[at] == 0xFE) {
          inSequences = true;
          ++at;
          continue;
        }
        std::size_t end = at;
        while (end < d.size() && d[end] != 0xFF && d[end] != 0xFE) ++end;
        // The text stops before the next marker, so decoding is given only this stretch of
        // characters.
        const std::string_view text(reinterpret_cast<const char*>(d.data()) + at, end - at);
        std::size_t pos = 0;
        while (pos < text.size()) {
          const char32_t ch = nextUtf8(text, pos);
          if (!inSequences) entries.emplace_back(ch, glyph);
        }
        at = end;
      }
      ++at;
    } else {
      // Version 1 holds 16-bit little-endian units, with 0xFFFF ending the glyph and 0xFFFE
      // opening the sequences. Testing at + 1 keeps an odd last byte from being read as half a
      // unit.
      while (at + 1 < d.size()) {
        const char32_t ch = d[at] | d[at + 1] << 8;
        at += 2;
        if (ch == 0xFFFF) break;
        if (ch == 0xFFFE) inSequences = true;
        if (!inSequences) entries.emplace_back(ch, glyph);
      }
    }
  }
  return entries;
}

}  // namespace

std::optional<Font> parsePsf(std::span<const std::uint8_t> data, std::string& error) {
  const std::optional<Layout> layout = layoutOf(data, error);
  if (!layout) return std::nullopt;
  std::vector<std::pair<char32_t, std::size_t>> table;
  if (layout->tableAt != 0) table = readTable(data, *layout);
  Font font;
  for (int code = 0; code < 256; ++code) {
    std::size_t index = static_cast<std::size_t>(code);
    // An empty table, even one the header announced, leaves the glyphs in file order.
    if (!table.empty()) {
      const char32_t wanted = cp437ToUnicode(static_cast<std::uint8_t>(code));
      bool found = false;
      for (const auto& [ch, glyph] : table) {
        // The first entry wins when several glyphs claim the same character.
        if (ch == wanted) {
          index = glyph;
          found = true;
          break;
        }
      }
      if (!found) {
        error = "a fonte não tem todos os caracteres da página de código 437";
        return std::nullopt;
      }
    }
    // The index is below the layout's count, so layoutOf's size check covers all 16 rows. In a
    // version 1 font without a table, code 65 starts at 4 + 65 * 16 = 1044.
    const std::size_t at = layout->glyphsAt + index * layout->bytesPerGlyph;
    for (int y = 0; y < kGlyphHeight; ++y) font.glyphs[code][y] = data[at + y];
  }
  return font;
}

std::optional<Font> loadFont(const std::string& path, std::string& error) {
  using GzFile = void*;
  // Opened once per process and never closed, so the functions found in it stay valid. A failed
  // opening is remembered too, and later calls fail without another try.
  static void* const zlib = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!zlib) {
    error = "falta a biblioteca zlib (libz.so.1) para ler a fonte " + path;
    return std::nullopt;
  }
  auto* gzDopen = reinterpret_cast<GzFile (*)(int, const char*)>(dlsym(zlib, "gzdopen"));
  auto* gzRead = reinterpret_cast<int (*)(GzFile, void*, unsigned)>(dlsym(zlib, "gzread"));
  auto* gzClose = reinterpret_cast<int (*)(GzFile)>(dlsym(zlib, "gzclose"));
  if (!gzDopen || !gzRead || !gzClose) {
    error = "a biblioteca zlib instalada não serve para ler a fonte";
    return std::nullopt;
  }
  // Not blocking, so that a FIFO (or a device) is refused at once instead of
  // waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ENOENT ? "a fonte " + path + " não foi encontrada"
                            : "a fonte " + path + " não pôde ser aberta";
    return std::nullopt;
  }
  struct stat status{};
  // The open descriptor is examined rather than the path, so the file checked is the file read.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    error = "a fonte " + path + " não é um arquivo comum";
    return std::nullopt;
  }
  // From here gzclose closes the descriptor as well; only when gzdopen fails must it be closed by
  // hand. gzread passes a file that is not compressed through unchanged.
  GzFile file = gzDopen(fd, "rb");
  if (!file) {
    ::close(fd);
    error = "a fonte " + path + " não pôde ser lida";
    return std::nullopt;
  }
  // A console font is a few kilobytes; anything far larger is not one.
  constexpr std::size_t kLargest = 1 << 20;
  std::vector<std::uint8_t> data;
  std::uint8_t chunk[8192];
  int n = 0;
  // Reading stops at 1 MiB, and what has come so far still goes to parsePsf.
  while ((n = gzRead(file, chunk, sizeof chunk)) > 0 && data.size() < kLargest) {
    data.insert(data.end(), chunk, chunk + n);
  }
  gzClose(file);
  // `n` keeps the last result of gzread: 0 at the end of the file, negative on an error.
  if (n < 0) {
    error = "a fonte " + path + " não pôde ser lida";
    return std::nullopt;
  }
  std::optional<Font> font = parsePsf(data, error);
  if (!font) error = "a fonte " + path + " não serve: " + error;
  return font;
}

// For /usr/share/consolefonts/default8x16.psf.gz the list has three places, since the first
// directory only repeats the configured path.
std::vector<std::string> consoleFontPlaces(const std::string& configured) {
  std::vector<std::string> places = {configured};
  const std::size_t slash = configured.rfind('/');
  const std::string name = slash == std::string::npos ? configured : configured.substr(slash + 1);
  // A path ending in a slash has no file name to look for elsewhere.
  if (name.empty()) return places;
  for (const char* directory : kFontDirectories) {
    const std::string place = std::string(directory) + "/" + name;
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  }
  return places;
}

std::optional<Font> loadConsoleFont(const char* given, const std::string& configured,
                                    std::string& error) {
  // A font the player names is the only one tried; its failure does not fall back to the
  // configured places.
  if (given && *given) return loadFont(given, error);
  const std::vector<std::string> places = consoleFontPlaces(configured);
  // The first place that exists decides the result, even if its font cannot be loaded.
  for (const std::string& place : places) {
    struct stat status{};
    // Anything there, a file or not, is the font: loadFont says why it is none.
    if (lstat(place.c_str(), &status) == 0) return loadFont(place, error);
  }
  std::string tried;
  for (const std::string& place : places) tried += (tried.empty() ? "" : ", ") + place;
  error = "a fonte do console não foi encontrada em " + tried + " (ZARKOVEN_FONT diz onde está)";
  return std::nullopt;
}

}  // namespace zarkoven::raster
