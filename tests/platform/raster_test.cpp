// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/file_helpers.h"
#include "platform/palette.h"
#include "platform/raster/banner_console.h"
#include "platform/raster/font.h"
#include "platform/raster/picture.h"

namespace zarkoven::raster {
namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A PSF2 font of 257 glyphs in which glyph i is filled with the byte i and
// stands for code page 437 code `order[i]` in its Unicode table; glyph 256 has
// only a sequence, which must not count.
std::vector<std::uint8_t> psf2(const std::vector<int>& order) {
  std::vector<std::uint8_t> d;
  put32(d, 0x864AB572);
  put32(d, 0);
  put32(d, 32);
  put32(d, 1);
  put32(d, 257);
  put32(d, 16);
  put32(d, 16);
  put32(d, 8);
  for (int glyph = 0; glyph < 257; ++glyph) d.insert(d.end(), 16, static_cast<std::uint8_t>(glyph));
  for (int glyph = 0; glyph < 256; ++glyph) {
    std::string text;
    appendUtf8(text, cp437ToUnicode(static_cast<std::uint8_t>(order[glyph])));
    d.insert(d.end(), text.begin(), text.end());
    d.push_back(0xFF);
  }
  d.push_back(0xFE);
  d.push_back('A');
  d.push_back(0xFF);
  return d;
}

std::vector<int> reversedCodes() {
  std::vector<int> order(256);
  for (int i = 0; i < 256; ++i) order[i] = 255 - i;
  return order;
}

TEST(RasterFont, GlyphsAreFoundThroughTheUnicodeTable) {
  std::string error;
  const std::optional<Font> font = parsePsf(psf2(reversedCodes()), error);
  ASSERT_TRUE(font) << error;
  for (int code : {0x41, 0x10, 0xC4, 0xFF}) EXPECT_EQ(font->glyphs[code][0], 255 - code);
}

TEST(RasterFont, APsf1WithoutATableIsTakenInOrder) {
  std::vector<std::uint8_t> d = {0x36, 0x04, 0x00, 16};
  for (int glyph = 0; glyph < 256; ++glyph) d.insert(d.end(), 16, static_cast<std::uint8_t>(glyph));
  std::string error;
  const std::optional<Font> font = parsePsf(d, error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->glyphs[0x41][15], 0x41);
  EXPECT_TRUE(font->lit(0x80, 0, 0));
  EXPECT_FALSE(font->lit(0x80, 1, 0));
}

// Console fonts of 512 glyphs keep their table after all of them; here the
// second 256 are the code page's, glyph 256 + c filled with the byte c.
TEST(RasterFont, APsf1Of512GlyphsFindsItsTableAfterThemAll) {
  std::vector<std::uint8_t> d = {0x36, 0x04, 0x03, 16};
  for (int glyph = 0; glyph < 512; ++glyph) {
    d.insert(d.end(), 16, static_cast<std::uint8_t>(glyph < 256 ? 0 : glyph - 256));
  }
  for (int glyph = 0; glyph < 512; ++glyph) {
    if (glyph >= 256) {
      const char32_t ch = cp437ToUnicode(static_cast<std::uint8_t>(glyph - 256));
      d.insert(d.end(), {static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(ch >> 8)});
    }
    d.insert(d.end(), {0xFF, 0xFF});
  }
  std::string error;
  const std::optional<Font> font = parsePsf(d, error);
  ASSERT_TRUE(font) << error;
  for (int code : {0x41, 0x10, 0xC4, 0xFF}) EXPECT_EQ(font->glyphs[code][0], code);
}

// A PSF1 console font of 256 glyphs with its table, glyph i filled with the
// byte i standing for code page 437 code 255 - i; glyph 0 also has a sequence
// (an A with a ring above it, made of two characters), which must not count
// as an A.
TEST(RasterFont, APsf1FindsItsGlyphsThroughItsTable) {
  std::vector<std::uint8_t> d = {0x36, 0x04, 0x02, 16};
  for (int glyph = 0; glyph < 256; ++glyph) d.insert(d.end(), 16, static_cast<std::uint8_t>(glyph));
  const auto put16 = [&d](char32_t ch) {
    d.insert(d.end(), {static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(ch >> 8)});
  };
  for (int glyph = 0; glyph < 256; ++glyph) {
    put16(cp437ToUnicode(static_cast<std::uint8_t>(255 - glyph)));
    if (glyph == 0) {
      put16(0xFFFE);
      put16(U'A');
      put16(0x030A);
    }
    put16(0xFFFF);
  }
  std::string error;
  const std::optional<Font> font = parsePsf(d, error);
  ASSERT_TRUE(font) << error;
  for (int code : {0x41, 0x10, 0xC4, 0xFF}) EXPECT_EQ(font->glyphs[code][0], 255 - code);
}

TEST(RasterFont, FilesThatAreNoWholeCp437FontAreRefused) {
  std::vector<std::uint8_t> missingCode = psf2(reversedCodes());
  // Glyph 0 now stands for 'B' a second time, so code 255 has no glyph.
  missingCode[32 + 257 * 16] = 'B';
  missingCode.erase(missingCode.begin() + 32 + 257 * 16 + 1,
                    missingCode.begin() + 32 + 257 * 16 + 3);
  std::vector<std::uint8_t> wide = psf2(reversedCodes());
  wide[28] = 9;
  std::vector<std::uint8_t> cut = psf2(reversedCodes());
  cut.resize(32 + 200 * 16);
  const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  for (const auto& data : {missingCode, wide, cut, text}) {
    std::string error;
    EXPECT_FALSE(parsePsf(data, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(RasterFont, TheConsoleFontLoadsWholeAndAMissingFileIsNamed) {
  std::string error;
  const std::optional<Font> font = loadFont(kDefaultFontPath, error);
  ASSERT_TRUE(font) << error;
  EXPECT_NE(font->glyphs['A'], font->glyphs[' ']);
  EXPECT_NE(font->glyphs[0x10], font->glyphs[0x11]);
  EXPECT_EQ(font->glyphs[' '], (std::array<std::uint8_t, 16>{}));
  // The rule of a box: a full row across the glyph.
  EXPECT_TRUE(std::find(font->glyphs[0xC4].begin(), font->glyphs[0xC4].end(), 0xFF) !=
              font->glyphs[0xC4].end());

  EXPECT_FALSE(loadFont("/nonexistent/font.psf.gz", error));
  EXPECT_NE(error.find("/nonexistent/font.psf.gz"), std::string::npos);
}

TEST(RasterFont, TheConsoleFontIsLookedForWhereDistributionsKeepIt) {
  EXPECT_EQ(consoleFontPlaces("/opt/fonts/default8x16.psfu.gz"),
            (std::vector<std::string>{"/opt/fonts/default8x16.psfu.gz",
                                      "/usr/share/consolefonts/default8x16.psfu.gz",
                                      "/usr/share/kbd/consolefonts/default8x16.psfu.gz",
                                      "/usr/lib/kbd/consolefonts/default8x16.psfu.gz"}));
  // A configured place that is one of them is looked in once.
  EXPECT_EQ(consoleFontPlaces("/usr/share/kbd/consolefonts/lat0-16.psfu.gz"),
            (std::vector<std::string>{"/usr/share/kbd/consolefonts/lat0-16.psfu.gz",
                                      "/usr/share/consolefonts/lat0-16.psfu.gz",
                                      "/usr/lib/kbd/consolefonts/lat0-16.psfu.gz"}));
}

TEST(RasterFont, TheConfiguredFontServesFirstThenOneOfItsNameElsewhere) {
  const std::string dir = testing::makeScratchDirectory("zarkoven_console_font");
  std::string error;
  // The configured path where it is, a copy of another font.
  const std::string copy = dir + "/mine.psf.gz";
  ASSERT_TRUE(std::filesystem::copy_file(kDefaultFontPath, copy));
  EXPECT_TRUE(loadConsoleFont(nullptr, copy, error)) << error;
  // Configured where it is not, a font of its name in a well-known place
  // (where this build's own font is in one).
  const std::string configured = kDefaultFontPath;
  const std::string name = configured.substr(configured.rfind('/') + 1);
  if (std::find(kFontDirectories.begin(), kFontDirectories.end(),
                configured.substr(0, configured.rfind('/'))) != kFontDirectories.end()) {
    EXPECT_TRUE(loadConsoleFont(nullptr, dir + "/elsewhere/" + name, error)) << error;
  }
  // Nowhere: every place is named, no package.
  EXPECT_FALSE(loadConsoleFont(nullptr, dir + "/zarkoven-none.psf", error));
  EXPECT_EQ(error, "a fonte do console não foi encontrada em " + dir +
                       "/zarkoven-none.psf, /usr/share/consolefonts/zarkoven-none.psf, "
                       "/usr/share/kbd/consolefonts/zarkoven-none.psf, "
                       "/usr/lib/kbd/consolefonts/zarkoven-none.psf (ZARKOVEN_FONT diz onde está)");
  // The player's own font is that one, and only that one is named.
  EXPECT_FALSE(loadConsoleFont("/nonexistent/font.psf.gz", copy, error));
  EXPECT_EQ(error, "a fonte /nonexistent/font.psf.gz não foi encontrada");
  EXPECT_TRUE(loadConsoleFont("", copy, error)) << error;
  unlink(copy.c_str());
  rmdir(dir.c_str());
}

TEST(RasterFont, AFifoOrADirectoryIsRefusedAtOnce) {
  const std::string dir = testing::makeScratchDirectory("zarkoven_font");
  const std::string fifo = dir + "/font.psf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir}) {
    // In a child, so that a font reader that waits for a writer shows as a
    // failure instead of holding up the tests: the alarm ends it before it
    // has said whether the font was refused.
    const testing::ChildOutput child = testing::inChildProcess([&](int out) {
      alarm(20);
      std::string error;
      const bool refused =
          !loadFont(path, error) && error == "a fonte " + path + " não é um arquivo comum";
      const char verdict = refused ? 'R' : 'T';
      _exit(write(out, &verdict, 1) == 1 ? 0 : 1);
    });
    if (child.text.empty()) {
      ADD_FAILURE() << path << ": the font reader waits on it";
    } else {
      EXPECT_TRUE(child.finished && child.text == "R") << path << ": not refused as no file";
    }
  }
  unlink(fifo.c_str());
  rmdir(dir.c_str());
}

// Every pixel of every cell is the cell's foreground where the glyph is lit
// and its background elsewhere; in 40 columns each dot is two pixels wide.
void expectCellsDrawn(const TextScreen& screen, const Font& font) {
  std::vector<std::uint32_t> pixels(kPictureWidth * kPictureHeight, 0x123456);
  drawPicture(screen, font, pixels);
  const int dot = screen.columns() == 40 ? 2 : 1;
  int wrong = 0;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      const Cell cell = screen.at(row, column);
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8 * dot; ++x) {
          const std::uint32_t expected =
              font.lit(cell.code, x / dot, y) ? kTextPalette[cell.fg] : kTextPalette[cell.bg];
          const int px = (column - 1) * 8 * dot + x;
          const int py = (row - 1) * 16 + y;
          wrong += pixels[py * kPictureWidth + px] != expected;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(RasterPicture, EveryCellIsItsGlyphInItsPaletteColours) {
  std::string error;
  const std::optional<Font> font = loadFont(kDefaultFontPath, error);
  ASSERT_TRUE(font) << error;
  for (int columns : {80, 40}) {
    TextScreen screen(columns);
    int n = 0;
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      for (int column = 1; column <= columns; ++column, ++n) {
        screen.at(row, column) =
            Cell{static_cast<std::uint8_t>(n % 256), static_cast<std::uint8_t>(n % 16),
                 static_cast<std::uint8_t>((n / 16) % 8)};
      }
    }
    SCOPED_TRACE(columns);
    expectCellsDrawn(screen, *font);
  }
}

// A font whose every glyph differs from every other, so that a cell drawn
// with the wrong code or not at all shows.
Font distinctFont() {
  Font font;
  for (int code = 0; code < 256; ++code) {
    for (int y = 0; y < kGlyphHeight; ++y) {
      font.glyphs[code][y] = static_cast<std::uint8_t>(y % 2 ? code : code ^ (0x11 * y));
    }
  }
  return font;
}

TEST(RasterPicture, EachDrawRepaintsTheChangedCellsAloneAndMatchesAWholeDrawing) {
  const Font font = distinctFont();
  Picture picture(font);
  TextScreen screen;
  std::vector<std::uint32_t> whole(kPictureWidth * kPictureHeight);
  const auto expectAsDrawnWhole = [&](const char* step) {
    drawPicture(screen, font, whole);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), picture.pixels().begin())) << step;
  };
  const auto cellRect = [](int row, int column, int cells, int cellWidth = 8) {
    return PixelRect{(column - 1) * cellWidth, (row - 1) * 16, cells * cellWidth, 16};
  };

  // The first drawing is the whole picture, a row at a time.
  std::vector<PixelRect> first = picture.draw(screen);
  ASSERT_EQ(first.size(), 25u);
  EXPECT_EQ(first[24], cellRect(25, 1, 80));
  expectAsDrawnWhole("first");
  EXPECT_TRUE(picture.draw(screen).empty());

  // A main-menu cursor move: the two cells, nothing else.
  screen.at(2, 2) = Cell{0x10, 14, 1};
  screen.at(4, 2) = Cell{' ', 14, 1};
  EXPECT_EQ(picture.draw(screen), (std::vector<PixelRect>{cellRect(2, 2, 1), cellRect(4, 2, 1)}));
  expectAsDrawnWhole("cursor");

  // Runs of a row are apart when unchanged cells lie between them; the last
  // column and the last row are reached.
  for (int column : {10, 11, 12, 14, 80}) screen.at(25, column) = Cell{'X', 4, 2};
  screen.at(1, 1).fg = 9;
  EXPECT_EQ(picture.draw(screen),
            (std::vector<PixelRect>{cellRect(1, 1, 1), cellRect(25, 10, 3), cellRect(25, 14, 1),
                                    cellRect(25, 80, 1)}));
  expectAsDrawnWhole("runs");

  // Another mode is drawn whole, its cells twice as wide; so is everything
  // after forget().
  screen.setColumns(40);
  screen.at(7, 40) = Cell{0xDB, 15, 0};
  EXPECT_EQ(picture.draw(screen).size(), 25u);
  expectAsDrawnWhole("40 columns");
  screen.at(7, 40).code = 0xB0;
  EXPECT_EQ(picture.draw(screen), std::vector<PixelRect>{cellRect(7, 40, 1, 16)});
  expectAsDrawnWhole("40 columns, one cell");
  picture.forget();
  EXPECT_EQ(picture.draw(screen).size(), 25u);
  expectAsDrawnWhole("forgotten");
}

// The icon is four by four of the opening's cells, dots two pixels wide: its
// Z, yellow-green on blue, is the font's glyph there.
TEST(RasterPicture, TheIconsZIsTheFontsGlyphInTheOpeningsCells) {
  const Font font = distinctFont();
  const std::vector<std::uint32_t> icon = drawIcon(font);
  ASSERT_EQ(icon.size(), static_cast<std::size_t>(kIconSide * kIconSide));
  long wrong = 0;
  for (int y = 0; y < kIconCellSide; ++y) {
    for (int x = 0; x < kIconCellSide; ++x) {
      const std::uint32_t expected = font.lit('Z', x / 2, y) ? kTextPalette[11] : kTextPalette[1];
      wrong +=
          icon[(kIconZRow * kIconCellSide + y) * kIconSide + kIconZColumn * kIconCellSide + x] !=
          expected;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(RasterPicture, ThePaletteIsTheDosOneWithBrown) {
  EXPECT_EQ(kTextPalette[6], 0xAA5500u);
  EXPECT_EQ(kTextPalette[7], 0xAAAAAAu);
  EXPECT_EQ(kTextPalette[8], 0x555555u);
  EXPECT_EQ(kTextPalette[14], 0xFFFF55u);
  // The rest follow the PC's bits: blue 1, green 2, red 4 at 0xAA, the bright
  // ones (8 on) with 0x55 more in every channel; brown has only half its green.
  for (int colour = 0; colour < 8; ++colour) {
    const std::uint32_t bits =
        (colour & 4 ? 0xAA0000u : 0) | (colour & 2 ? 0x00AA00u : 0) | (colour & 1 ? 0x0000AAu : 0);
    EXPECT_EQ(kTextPalette[colour], colour == 6 ? 0xAA5500u : bits) << colour;
    EXPECT_EQ(kTextPalette[colour + 8], bits + 0x555555u) << colour;
  }
}

TEST(RasterPicture, ThePictureIsScaledByWholeMultiplesAndCentred) {
  struct Case {
    int width, height, scale, x, y;
  };
  for (const Case& c : std::vector<Case>{{640, 400, 1, 0, 0},
                                         {1279, 799, 1, 319, 199},
                                         {1280, 800, 2, 0, 0},
                                         {1920, 1080, 2, 320, 140},
                                         {3840, 2160, 5, 320, 80},
                                         {2000, 800, 2, 360, 0},
                                         {600, 300, 1, -20, -50}}) {
    const Viewport v = fitPicture(c.width, c.height);
    EXPECT_EQ(v.scale, c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(v.x, c.x) << c.width << "x" << c.height;
    EXPECT_EQ(v.y, c.y) << c.width << "x" << c.height;
  }
}

TEST(RasterPicture, APlacementFitsWholeSharpByDefaultAndFillsAtFourToThreeOnRequest) {
  struct Case {
    Scaling scaling;
    int width, height;
    Placement expected;
  };
  const Scaling whole = Scaling::WholeMultiples;
  const Scaling fill = Scaling::Fill;
  for (const Case& c : std::vector<Case>{
           {whole, 640, 400, {0, 0, 640, 400, 1}},
           {whole, 1920, 1080, {320, 140, 1280, 800, 2}},
           {whole, 2000, 800, {360, 0, 1280, 800, 2}},
           // Smaller than the picture: smoothed down whole, never cut.
           {whole, 600, 300, {60, 0, 480, 300, 1}},
           {whole, 320, 400, {0, 100, 320, 200, 1}},
           {fill, 1920, 1080, {240, 0, 1440, 1080, 2}},
           {fill, 3840, 2160, {480, 0, 2880, 2160, 4}},
           {fill, 640, 480, {0, 0, 640, 480, 1}},
           {fill, 1280, 1024, {0, 32, 1280, 960, 2}},
           {fill, 640, 400, {53, 0, 533, 400, 1}},
           {fill, 1, 1, {0, 0, 1, 1, 1}},
       }) {
    const Placement p = placePicture(c.width, c.height, c.scaling);
    const Placement& e = c.expected;
    EXPECT_EQ(std::vector<int>({p.x, p.y, p.width, p.height, p.prescale}),
              std::vector<int>({e.x, e.y, e.width, e.height, e.prescale}))
        << (c.scaling == fill ? "fill " : "whole ") << c.width << "x" << c.height;
  }
  EXPECT_TRUE(placePicture(1920, 1080, whole).exact());
  EXPECT_FALSE(placePicture(1920, 1080, fill).exact());
  EXPECT_FALSE(placePicture(600, 300, whole).exact());
  EXPECT_EQ(scalingNamed("fill"), fill);
  for (const char* other : {static_cast<const char*>(nullptr), "", "2", "whole"}) {
    EXPECT_EQ(scalingNamed(other), whole) << (other ? other : "unset");
  }
}

TEST(RasterBanner, LinesFillFromTheTopWrapAndScroll) {
  BannerConsole console;
  console.printLine("");
  console.printLine("Pulando a introduçao ►");
  EXPECT_EQ(console.screen().toText(), "\nPulando a introduçao ►\n");
  EXPECT_EQ(console.screen().at(2, 1), (Cell{'P', 7, 0}));

  console.printLine(std::string(85, 'x') + "ã");
  EXPECT_EQ(console.screen().rowText(3), std::string(80, 'x'));
  EXPECT_EQ(console.screen().rowText(4), "xxxxx?");

  for (int i = 5; i <= 26; ++i) console.printLine("linha " + std::to_string(i));
  EXPECT_EQ(console.screen().rowText(1), std::string(80, 'x'));
  EXPECT_EQ(console.screen().rowText(24), "linha 26");
  EXPECT_EQ(console.screen().rowText(25), "");
  // A line as wide as the screen on the last row scrolls twice, as on the
  // PC, and leaves none of its cells on the rows that came in below it.
  console.printLine(std::string(80, 'y'));
  EXPECT_EQ(console.screen().rowText(23), std::string(80, 'y'));
  EXPECT_EQ(console.screen().rowText(24), "");
  EXPECT_EQ(console.screen().rowText(25), "");
}

}  // namespace
}  // namespace zarkoven::raster
