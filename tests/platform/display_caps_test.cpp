// SPDX-License-Identifier: GPL-2.0-or-later
// How the display reads a terminal description: capabilities it cannot use
// count as missing.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/cp437.h"
#include "platform/environment.h"
#include "platform/file_helpers.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/display.h"
#include "support/skips.h"
#include "support/terminfo_source.h"

namespace zarkoven {
namespace {

using testing::terminfoEntry;

// The parts of xterm-256color that the display reads, as infocmp prints them.
constexpr std::string_view kXterm = R"(
	am, bce, xenl, colors#0x100,
	bold=\E[1m, civis=\E[?25l, clear=\E[H\E[2J, cnorm=\E[?12l\E[?25h,
	cup=\E[%i%p1%d;%p2%dH, ed=\E[J, el=\E[K, home=\E[H, rev=\E[7m,
	rmcup=\E[?1049l\E[23;0;0t, rmkx=\E[?1l\E>, sgr0=\E(B\E[m,
	setab=\E[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m,
	setaf=\E[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m,
	smcup=\E[?1049h\E[22;0;0t, smkx=\E[?1h\E=,
)";

TerminalCapabilities capabilities(std::string_view source) {
  const auto caps = TerminalCapabilities::from(terminfoEntry(source));
  EXPECT_TRUE(caps) << source;
  return caps.value_or(TerminalCapabilities{});
}

// A display told that the program's locale is UTF-8 encodes its glyphs in
// that locale: these suites' displays run in C.UTF-8, and the C locale the
// other tests expect is put back after each test. A suite has one fixture for
// all its tests, so its tests that only read capabilities run in C.UTF-8 too.
class Utf8Display : public ::testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_ALL, "C.UTF-8"); }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};
using TerminalCapabilityFormat = Utf8Display;
using TerminalClear = Utf8Display;
using TerminalSize = Utf8Display;
using TerminalDirectColour = Utf8Display;

TEST_F(TerminalCapabilityFormat, OnlyFormatsThatUseEveryParameterAsANumberAreTaken) {
  const std::pair<std::string_view, bool> cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", true},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m", true},
      {"\x1b]4;%p1%d;rgb:%p2%{255}%*%{1000}%/%2.2X\x1b\\", true},
      {"\x1b[%p1%:-3d%%m", true},
      {"%p1%c%p2%'\x20'%+%c", true},
      {"", true},
      {"\x1b[3%p1%sm", false},
      {"\x1b[%p1%lm", false},
      {"\x1b[%p1%l%dm", false},
      {"\x1b[%i%p1%d;%p2%lH", false},
      {"\x1b[%p1%:-10.3sm", false},
      {"\x1b[%p1%#5sm", false},
      {"\x1b[%p1%{2}%s", false},  // the parameter is still the one a %s would take
      {"\x1b]12;%p1%s\x07", false},
      {"%%s", false},  // a literal "%s" is refused too rather than parsed finely
      {"%", true},
  };
  for (const auto& [format, usable] : cases) {
    EXPECT_EQ(takesOnlyNumbers(format), usable) << ::testing::PrintToString(format);
  }
}

TEST_F(TerminalCapabilityFormat, AColourTakingAStringIsMissingAndACursorMoveOneIsNoTerminal) {
  for (const std::string_view setaf : {"\\E[3%p1%sm", "\\E[3%p1%l%dm"}) {
    const auto caps = capabilities(std::string(kXterm) + "setaf=" + std::string(setaf) + ",");
    EXPECT_EQ(caps.foreground, "") << setaf;
    EXPECT_EQ(caps.colours, 0) << setaf;
  }
  const auto caps = capabilities(std::string(kXterm) + "setab=\\E[4%p1%sm,");
  EXPECT_EQ(caps.colours, 0);
  EXPECT_FALSE(
      TerminalCapabilities::from(terminfoEntry(std::string(kXterm) + "cup=\\E[%i%p1%d;%p2%sH,")));
}

// Every capability of the table, compiled by tic into a scratch database and
// read back through terminfo, is what the same source says: each is read as
// the kind of capability it is, its padding kept for the display to remove.
TEST(TerminalEntryRead, TheDatabaseGivesWhatTheSourceSays) {
  const std::string common =
      "am, bce, xenl, colors#0x1000000,\n"
      "\tcup=\\E[%i%p1%d;%p2%dH, setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm,\n"
      "\tsmcup=\\E[?1049h, rmcup=\\E[?1049l, civis=\\E[?25l, cnorm=\\E[?25h,\n"
      "\tsmkx=\\E[?1h\\E=, rmkx=\\E[?1l\\E>, BE=\\E[?2004h, BD=\\E[?2004l,\n"
      "\tsgr0=\\E[m, bold=\\E[1m, rev=\\E[7m, clear=\\E[H\\E[2J$<50>, home=\\E[H, ed=\\E[J,\n"
      "\tel=\\E[K, smacs=\\E(0, rmacs=\\E(B, enacs=\\E)0, acsc=``aaffggjjkkllmmnnqqxx,\n";
  const std::pair<std::string_view, std::string> entries[] = {
      {"zk-rgb-bits", "zk-rgb-bits|a terminal of the test,\n\tRGB#8, " + common},
      {"zk-rgb-flag", "zk-rgb-flag|a terminal of the test,\n\tRGB, " + common},
  };
  const std::string database = testing::makeScratchDirectory("zk_terminfo");
  const std::string source = database + "/entries.src";
  {
    std::ofstream out(source);
    for (const auto& [name, text] : entries) out << text << "\n";
  }
  const std::string tic = "tic -x -o " + database + " " + source + " 2>/dev/null";
  const bool compiled = std::system(tic.c_str()) == 0;
  testing::ScopedEnvironment environment;
  environment.set("TERMINFO", database.c_str());
  std::vector<std::optional<TerminalEntry>> read;
  for (const auto& [name, text] : entries) {
    read.push_back(TerminalEntry::read(std::string(name).c_str()));
  }
  std::filesystem::remove_all(database);

  ASSERT_TRUE(compiled) << tic;
  for (std::size_t n = 0; n < std::size(entries); ++n) {
    SCOPED_TRACE(entries[n].first);
    ASSERT_TRUE(read[n]);
    const TerminalEntry expected =
        terminfoEntry(entries[n].second.substr(entries[n].second.find('\n')));
    EXPECT_EQ(read[n]->strings, expected.strings);
    EXPECT_EQ(read[n]->numbers, expected.numbers);
    EXPECT_EQ(read[n]->flags, expected.flags);
    EXPECT_EQ(read[n]->strings.at("clear"), "\x1b[H\x1b[2J$<50>");
    EXPECT_EQ(capabilities(entries[n].second.substr(entries[n].second.find('\n'))).clear,
              "\x1b[H\x1b[2J");
  }
}

// Padding is dropped wherever it stands in a string, the bytes after it
// kept: a delay between two commands (an old terminal's full-screen switch)
// would otherwise cut the second short or show as text.
TEST_F(TerminalCapabilityFormat, PaddingIsDroppedWhereverItStands) {
  const TerminalCapabilities caps =
      capabilities(std::string(kXterm) + "smcup=\\E7$<5>\\E[?47h, rmcup=\\E[2J$<50/>\\E[?47l\\E8,");
  EXPECT_EQ(caps.enterFullScreen,
            "\x1b"
            "7\x1b[?47h");
  EXPECT_EQ(caps.leaveFullScreen,
            "\x1b[2J\x1b[?47l\x1b"
            "8");
}

// Without colours the display shows bright text in bold, as on a terminal
// that has none.
TEST_F(TerminalCapabilityFormat, ADisplayWithoutUsableColoursDrawsInBold) {
  TerminalDisplay display(capabilities(std::string(kXterm) + "setaf=\\E[3%p1%sm,"), true);
  display.setSize(80, 24);
  display.update(TextScreen{});
  TextScreen screen;
  screen.at(1, 1) = Cell{'A', 15, 0};
  EXPECT_EQ(display.update(screen), "\x1b[1mA");
}

// A terminal without clear is cleared by other means, so that nothing it
// showed before stays between the game's frames: rows erased to their end,
// or scrolled away, each row of the terminal and not only the grid's.
TEST_F(TerminalClear, WithoutClearTheScreenIsErasedByWhatTheTerminalHas) {
  struct Case {
    std::string_view changes;
    std::string_view clear;  // what stands for clear
    std::string begins;      // how the first full repaint begins, after the pen
    std::string holds;       // what it holds further on
    bool spaces;             // black spaces are painted over the grid after it
  };
  std::string scrolled = "\x1b[30;1H";
  for (int row = 0; row < 30; ++row) scrolled += '\n';
  const Case cases[] = {
      {"clear@,", "\x1b[H\x1b[J", "\x1b[H\x1b[J", "", false},
      {"clear@, home@,", "\x1b[1;1H\x1b[J", "\x1b[1;1H\x1b[J", "", false},
      // Each row erased to its end, which bce fills with the black just set.
      {"clear@, ed@,", "", "\x1b[1;1H\x1b[K\x1b[2;1H\x1b[K",
       "\x1b[30;1H\x1b[K\x1b[1;1H\x1b[2;1H\x1b[37mA", false},
      // Without bce the erased rows are the terminal's colour: spaces follow.
      {"clear@, ed@, bce@,", "", "\x1b[1;1H\x1b[K\x1b[2;1H\x1b[K", "", true},
      // Nothing that erases but a scroll: every row scrolled away.
      {"clear@, ed@, el@, ind=^J,", "", scrolled + "\x1b[1;1H\x1b[2;1H\x1b[37mA", "", false},
      {"clear@, ed@, el@,", "", "\x1b[1;1H      ", "", true},
  };
  for (const Case& c : cases) {
    const TerminalCapabilities caps = capabilities(std::string(kXterm) + std::string(c.changes));
    EXPECT_EQ(caps.clear, c.clear) << c.changes;
    TerminalDisplay display(caps, true);
    display.setSize(90, 30);
    TextScreen screen;
    screen.at(2, 1) = Cell{'A', 7, 0};
    const std::string first = display.update(screen);
    // The black background alone: a blank needs no foreground.
    const std::string pen = "\x1b(B\x1b[m\x1b[40m";
    EXPECT_TRUE(first.starts_with(pen + c.begins))
        << c.changes << ": " << ::testing::PrintToString(first.substr(0, 80));
    EXPECT_NE(first.find(c.holds), std::string::npos) << c.changes;
    EXPECT_EQ(first.find("\x1b[25;1H ") != std::string::npos, c.spaces) << c.changes;
  }
}

// Without bce the clear leaves the terminal's own colour, and black is painted
// cell by cell: over the grid's cells only, however large the terminal. An
// entry without clear has its rows erased one by one, every row of the
// terminal: the repaint grows by a few bytes a row, never by its cells.
TEST_F(TerminalSize, AFullRepaintCostsNoMoreOnALargerTerminalThanItsRowsAsk) {
  TextScreen menu;
  menu.fill(Cell{' ', 15, 0});
  menu.at(2, 1) = Cell{179, 15, 0};
  menu.at(2, 2) = Cell{16, 15, 0};
  const auto repaint = [&menu](const TerminalCapabilities& caps, int columns, int rows) {
    TerminalDisplay display(caps, true);
    display.setSize(columns, rows);
    return display.update(menu);
  };
  for (const std::string_view changes : {"bce@,", "bce@, civis@,"}) {
    const TerminalCapabilities caps = capabilities(std::string(kXterm) + std::string(changes));
    const std::string expected = repaint(caps, 81, 26);
    EXPECT_LT(expected.size(), 3000u) << changes;
    for (const auto& [columns, rows] :
         {std::pair{100, 30}, {300, 25}, {80, 4000}, {65535, 65535}}) {
      EXPECT_EQ(repaint(caps, columns, rows), expected) << changes << " " << columns << "x" << rows;
    }
  }
  for (const std::string_view changes : {"bce@, clear@, ed@,", "bce@, clear@, ed@, el@, ind=^J,"}) {
    const TerminalCapabilities caps = capabilities(std::string(kXterm) + std::string(changes));
    for (const int rows : {26, 300, 65535}) {
      const std::string expected = repaint(caps, 81, rows);
      EXPECT_LT(expected.size(), 3000u + 16u * rows) << changes << " " << rows;
      for (const int columns : {100, 65535}) {
        EXPECT_EQ(repaint(caps, columns, rows), expected)
            << changes << " " << columns << "x" << rows;
      }
    }
  }
}

// ISO-8859-1 written out, so that no locale is needed.
const LocaleCharset kLatin1([](char32_t ch) {
  return ch < 0x7F || (ch >= 0xA0 && ch <= 0xFF) ? std::string(1, static_cast<char>(ch)) : "";
});

// xterm's line drawing: no arrows and no block in its acsc.
constexpr std::string_view kXtermLines =
    "acsc=``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~, smacs=\\E(0, rmacs=\\E(B,";

TextScreen row(std::u32string_view text, int columns = 80) {
  TextScreen screen(columns);
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen.at(1, static_cast<int>(i) + 1) =
        Cell{static_cast<std::uint8_t>(unicodeToCp437(text[i])), 7, 0};
  }
  return screen;
}

// Outside UTF-8 each glyph is the locale's character where it has one, the
// terminal's line drawing where it has that, ASCII only as the last resort.
TEST(TerminalCharset, GlyphsComeFromTheLocaleThenTheLineDrawingSetThenAscii) {
  struct Case {
    std::u32string_view text;
    std::string_view bytes;
  };
  const Case cases[] = {
      {U"┌─┐", "\x1b(0lqk"},    {U"╔═╗", "\x1b(0lqk"},  // the VT100 has single lines only
      {U"ÇÉé", "\xc7\xc9\xe9"}, {U"│Ç│", "\x1b(0x\x1b(B\xc7\x1b(0x"},
      {U"·°±", "\xb7\xb0\xb1"},  // Latin-1 has them: no line drawing needed
      {U"►█▄", ">##"},           // xterm's set has no arrow and no block
      {U"≤≥π", "\x1b(0yz{"},    {U"♪Σ", "?S"},
  };
  const TerminalCapabilities caps = capabilities(std::string(kXterm) + std::string(kXtermLines));
  for (const Case& c : cases) {
    TerminalDisplay display(caps, kLatin1);
    display.setSize(80, 24);
    display.update(TextScreen{});
    EXPECT_EQ(display.update(row(c.text)), "\x1b[37m" + std::string(c.bytes)) << c.bytes;
  }
  // With neither a locale nor line drawing: ASCII.
  TerminalDisplay plain(capabilities(kXterm), LocaleCharset::ascii());
  plain.setSize(80, 24);
  plain.update(TextScreen{});
  EXPECT_EQ(plain.update(row(U"┌─Ç►")), "\x1b[37m+-C>");
}

TEST(TerminalCharset, TheLineDrawingSetIsSwitchedOnlyWhereItMustBe) {
  // The console's switches, which its sgr0 ends as well.
  const std::string linux = std::string(kXterm) +
                            "acsc=++\\,\\,--..00``aaffgghhjjkkllmmnnqqttuuvvwwxx~~, "
                            "smacs=^N, rmacs=^O, enacs=\\E)0, sgr0=\\E[m^O, colors#8,";
  const TerminalCapabilities caps = capabilities(linux);
  TerminalDisplay display(caps, kLatin1);
  display.setSize(80, 24);
  EXPECT_NE(display.enter().find("\x1b)0"), std::string::npos);
  EXPECT_NE(display.leave().find('\x0f'), std::string::npos);
  // The reset that starts the repaint has ended the set: the frame switches
  // it on once, and back for the text.
  EXPECT_EQ(display.update(row(U"┌──►A")),
            "\x1b[m\x0f\x1b[40m\x1b[H\x1b[2J\x1b[37m\x0elqq+\x0f"
            "A");
  // In 40 columns a line goes on through the second column in the same run.
  TerminalDisplay forty(caps, kLatin1);
  forty.setSize(80, 24);
  forty.update(TextScreen(40));
  EXPECT_EQ(forty.update(row(U"─█A", 40)),
            "\x1b[37m\x0eqq00\x0f"
            "A");
  // After a reset that ends the set, it is known to be off: no switch is sent
  // twice.
  TextScreen bright = row(U"─");
  bright.at(1, 2) = Cell{'B', 15, 0};
  bright.at(1, 3) = Cell{'C', 7, 0};
  bright.at(1, 4) = Cell{196, 7, 0};
  TerminalDisplay again(caps, kLatin1);
  again.setSize(80, 24);
  again.update(TextScreen{});
  EXPECT_EQ(again.update(bright),
            "\x1b[37m\x0eq\x1b[1m\x0f"
            "B\x1b[m\x0f\x1b[37m\x1b[40mC\x0eq");
}

TEST(TerminalCharset, WithoutBothSwitchesThereIsNoLineDrawing) {
  for (const std::string_view missing : {"smacs@,", "rmacs@,"}) {
    TerminalDisplay display(
        capabilities(std::string(kXterm) + std::string(kXtermLines) + std::string(missing)),
        kLatin1);
    display.setSize(80, 24);
    display.update(TextScreen{});
    EXPECT_EQ(display.update(row(U"┌─┐")), "\x1b[37m+-+") << missing;
  }
}

// The locale the environment names, compiled by the test into a scratch
// directory of its own.
class TerminalLocale : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directory_ = testing::makeScratchDirectory("zarkoven-locale");
    const std::string command =
        "localedef -i pt_BR -f ISO-8859-1 " + directory_ + "/pt_BR.ISO-8859-1 >/dev/null 2>&1";
    compiled_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    if (!directory_.empty()) std::filesystem::remove_all(directory_);
  }
  void SetUp() override {
    if (!compiled_) return testing::skipOrFailInCi("localedef could not compile pt_BR.ISO-8859-1");
    environment_.set("LOCPATH", directory_.c_str());
  }

  testing::ScopedEnvironment environment_;

  static inline std::string directory_;
  static inline bool compiled_ = false;
};

TEST_F(TerminalLocale, TextIsWrittenInTheLocalesCharacters) {
  const std::pair<const char*, std::string_view> cases[] = {
      {"pt_BR.ISO-8859-1",
       "-> Pulando a introdu\xe7"
       "ao. A ESPERAN\xc7"
       "A -- \xb7 >"},
      {"C", "-> Pulando a introducao. A ESPERANCA -- . >"},
      {"no_SUCH.locale", "-> Pulando a introducao. A ESPERANCA -- . >"},
      {"C.UTF-8", "-> Pulando a introduçao. A ESPERANÇA ── · ►"},
  };
  for (const auto& [locale, text] : cases) {
    environment_.set("LC_ALL", locale);
    EXPECT_EQ(LocaleCharset::fromEnvironment().text("-> Pulando a introduçao. A ESPERANÇA ── · ►"),
              text)
        << locale;
  }
  environment_.set("LC_ALL", "pt_BR.ISO-8859-1");
  const LocaleCharset latin1 = LocaleCharset::fromEnvironment();
  EXPECT_EQ(latin1.encode(U'é'), "\xe9");
  EXPECT_EQ(latin1.encode(U'─'), "");
  EXPECT_EQ(latin1.encode(U'€'), "");
}

TEST(TerminalCharset, EveryFrameGlyphHasItsLineDrawingLetter) {
  const std::pair<char, std::u32string_view> cases[] = {
      {'l', U"┌╔╒╓"}, {'k', U"┐╗╕╖"},  {'m', U"└╚╘╙"}, {'j', U"┘╝╛╜"}, {'q', U"─═"},
      {'x', U"│║"},   {'t', U"├╠╞╟"},  {'u', U"┤╣╡╢"}, {'w', U"┬╦╤╥"}, {'v', U"┴╩╧╨"},
      {'n', U"┼╬╪╫"}, {'0', U"█▄▀▌▐"}, {'a', U"▒▓"},   {'+', U"►"},    {',', U"◄"},
      {'~', U"·∙"},   {0, U"A♪Ç"},
  };
  for (const auto& [letter, chars] : cases) {
    for (const char32_t ch : chars) {
      EXPECT_EQ(vt100LineDrawing(ch), letter) << "U+" << std::hex << static_cast<unsigned>(ch);
    }
  }
}

// The parameters of every ESC [ ... m the display wrote, digits, ";" and ":".
std::vector<std::string> selectGraphicRenditions(const std::string& out) {
  std::vector<std::string> found;
  for (std::size_t at = out.find("\x1b["); at != std::string::npos;
       at = out.find("\x1b[", at + 1)) {
    const std::size_t end = out.find_first_not_of("0123456789;:", at + 2);
    if (end != std::string::npos && end > at + 2 && out[end] == 'm') {
      found.push_back(out.substr(at + 2, end - at - 2));
    }
  }
  return found;
}

TEST_F(TerminalDirectColour, TheRgbExtensionOrSixteenMillionColoursMeanColoursByValue) {
  const std::pair<std::string_view, int> cases[] = {
      {"colors#0x1000000,", 8},  // xterm-direct's count without the flag
      {"colors#0x1000000, RGB,", 8},
      {"RGB,", 2},  // a flag leaves the bits to the count: 256 colours, 2 bits each
      {"RGB#5,", 5},
      {"colors#0x1000000, RGB#11,", 0},  // more than an int holds
      {"", 0},
      {"colors#0x1000000, setaf=\\E[3%p1%sm,", 0},  // no colours at all
  };
  for (const auto& [extra, bits] : cases) {
    EXPECT_EQ(capabilities(std::string(kXterm) + std::string(extra)).rgbBits, bits) << extra;
  }
}

// Where the terminal takes colours by value, the VGA's own are sent; palette
// numbers would be near-black values there.
TEST_F(TerminalDirectColour, EachColourIsSentAsTheWindowPaintsIt) {
  const std::string direct =
      std::string(kXterm) + "colors#0x1000000, RGB, setaf=<%p1%d>, setab=[%p1%d],";
  TerminalDisplay display(capabilities(direct), true);
  display.setSize(80, 24);
  EXPECT_EQ(display.update(TextScreen{}).rfind("\x1b(B\x1b[m[0]\x1b[H\x1b[2J", 0), 0u);
  TextScreen screen;
  screen.at(1, 1) = Cell{'A', 14, 1};
  screen.at(1, 2) = Cell{'B', 6, 1};
  screen.at(1, 3) = Cell{'C', 15, 0};
  EXPECT_EQ(display.update(screen), "<16777045>[170]A<11162880>B<16777215>[0]C");

  TerminalDisplay fiveBits(capabilities(direct + "RGB#5,"), true);
  fiveBits.setSize(80, 24);
  fiveBits.update(TextScreen{});
  EXPECT_EQ(fiveBits.update(screen), "<32746>[21]A<21824>B<32767>[0]C");
}

// Direct-colour entries that keep the palette for their low numbers: below 8,
// 16 or 256 setaf and setab pick a palette colour (VGA blue, 170, would be
// xterm's pink there, and black palette 0, whatever the player's theme makes
// of it). Every colour is sent in the direct form, the nearest one the entry
// does not give to the palette.
TEST_F(TerminalDirectColour, NoColourFallsIntoThePaletteRangeOfTheEntry) {
  struct Case {
    std::string_view name;
    std::string_view formats;
    std::string_view blue, black;  // how the blue text and the black background are sent
  };
  const Case cases[] = {
      {"xterm-direct",
       "setab=\\E[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;"
       "m, setaf=\\E[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&"
       "%d%;m,",
       "38:2::0:0:170", "48:2::0:1:0"},
      {"xterm-direct16",
       "setab=\\E[%?%p1%{8}%<%t4%p1%d%e%?%p1%{16}%<%t%p1%{92}%+%d%e48:2::%p1%{65536}%/%d:%p1%{256}"
       "%/%{255}%&%d:%p1%{255}%&%d%;%;m, setaf=\\E[%?%p1%{8}%<%t3%p1%d%e%?%p1%{16}%<%t%p1%'R'%+%d%"
       "e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;%;m,",
       "38:2::0:0:170", "48:2::0:1:0"},
      {"xterm-direct256",
       "setab=\\E[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e%?%p1%{256}%<%t48;5;%p1%d%e48:2::"
       "%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;%;m, "
       "setaf=\\E[%?%p1%{8}%<%t3%p1%d%e%p1"
       "%{16}%<%t9%p1%{8}%-%d%e%?%p1%{256}%<%t38;5;%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&"
       "%d:%p1%{255}%&%d%;%;m,",
       "38:2::0:1:170", "48:2::0:1:0"},
      {"konsole-direct",
       "setab=\\E[%?%p1%{8}%<%t4%p1%d%e48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m,"
       " setaf=\\E[%?%p1%{8}%<%t3%p1%d%e38;2;%p1%{65536}%/%d;%p1%{256}%/"
       "%{255}%&%d;%p1%{255}%&%d%;m,",
       "38;2;0;0;170", "48;2;0;1;0"},
  };
  TextScreen screen;
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg)
      screen.at(fg + 1, 2 * bg + 1) = Cell{'A', std::uint8_t(fg), std::uint8_t(bg)};
  }
  screen.at(20, 1) = Cell{'B', 1, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalDisplay display(
        capabilities(std::string(kXterm) + "colors#0x1000000, RGB, " + std::string(c.formats)),
        true);
    display.setSize(80, 24);
    const std::string out = display.update(screen);
    for (const std::string& parameters : selectGraphicRenditions(out)) {
      EXPECT_TRUE(parameters.starts_with("38:2:") || parameters.starts_with("48:2:") ||
                  parameters.starts_with("38;2;") || parameters.starts_with("48;2;"))
          << parameters;
    }
    const std::string row20 = out.substr(out.rfind("\x1b[20;1H"));
    EXPECT_TRUE(row20.starts_with("\x1b[20;1H\x1b[" + std::string(c.blue) + "m"))
        << ::testing::PrintToString(row20);
    // The black the screen is cleared with.
    EXPECT_NE(out.find("\x1b[" + std::string(c.black) + "m\x1b[H\x1b[2J"), std::string::npos)
        << ::testing::PrintToString(out.substr(0, 40));
  }
}

}  // namespace
}  // namespace zarkoven
