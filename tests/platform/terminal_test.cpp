// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/terminal/ascii_glyphs.h"
#include "platform/terminal/display.h"

namespace zarkoven {
namespace {

using terminal_text::asciiGlyph;
using terminal_text::asciiText;

// An xterm-like terminal, written out so that no terminfo entry is needed.
TerminalCapabilities xtermLike() {
  TerminalCapabilities caps;
  caps.enterFullScreen = "\x1b[?1049h";
  caps.leaveFullScreen = "\x1b[?1049l";
  caps.hideCursor = "\x1b[?25l";
  caps.showCursor = "\x1b[?25h";
  caps.reset = "\x1b[m";
  caps.bold = "\x1b[1m";
  caps.reverse = "\x1b[7m";
  caps.clear = "\x1b[H\x1b[2J";
  caps.cursorTo = "\x1b[%i%p1%d;%p2%dH";
  caps.carriageReturn = "\r";
  caps.cursorDown = "\n";
  caps.cursorUp = "\x1b[A";
  caps.cursorRight = "\x1b[C";
  caps.cursorLeft = "\b";
  caps.cursorDownBy = "\x1b[%p1%dB";
  caps.cursorUpBy = "\x1b[%p1%dA";
  caps.cursorRightBy = "\x1b[%p1%dC";
  caps.cursorLeftBy = "\x1b[%p1%dD";
  caps.cursorToColumn = "\x1b[%i%p1%dG";
  caps.cursorToRow = "\x1b[%i%p1%dd";
  caps.foreground = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  caps.background = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  caps.colours = 256;
  caps.autoMargin = true;
  caps.wrapIsDeferred = true;
  caps.clearsInColour = true;
  return caps;
}

// The main menu's frame with its cursor at entry n, the screen's focus.
TextScreen menuWithCursorAt(int n) {
  TextScreen screen;
  screen.fill(Cell{' ', 15, 0});
  for (int entry = 1; entry <= 7; ++entry) {
    screen.at(2 * entry, 1) = Cell{179, 15, 0};
    screen.at(2 * entry, 3) = Cell{'A', 15, 0};
    screen.at(2 * entry, 12) = Cell{179, 15, 0};
  }
  screen.at(2 * n, 2) = Cell{16, 15, 0};
  screen.setFocus(2 * n, 2);
  return screen;
}

class TerminalDisplayTest : public testing::Test {
 protected:
  // The locale belongs to the whole process, so TearDown() puts "C" back for the tests that
  // follow.
  void SetUp() override { std::setlocale(LC_ALL, "C.UTF-8"); }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(TerminalDisplayTest, ACursorMoveSendsTwoCellsAndNoAttributes) {
  TerminalDisplay display(xtermLike(), true);
  display.setSize(80, 24);
  const std::string first = display.update(menuWithCursorAt(1));
  // Black behind everything, whatever the terminal's own background.
  EXPECT_EQ(first.rfind("\x1b[m\x1b[40m\x1b[H\x1b[2J", 0), 0u) << testing::PrintToString(first);
  EXPECT_TRUE(first.ends_with("\x1b[2;2H")) << testing::PrintToString(first);
  // The old glyph blanked where the cursor stands, two rows down and a
  // column back for the new one, the cursor back on it.
  const std::string move = display.update(menuWithCursorAt(2));
  EXPECT_EQ(move, " \x1b[2B\b\xe2\x96\xba\b");
  EXPECT_EQ(display.update(menuWithCursorAt(2)), "");
  // Up, the new glyph drawn last, so that the cursor is beside it.
  EXPECT_EQ(display.update(menuWithCursorAt(1)), " \x1b[2A\b\xe2\x96\xba\b");
}

TEST_F(TerminalDisplayTest, ColoursAreSetOnlyWhenTheyChange) {
  TerminalDisplay display(xtermLike(), true);
  display.setSize(80, 24);
  TextScreen screen;
  display.update(screen);
  screen.at(1, 1) = Cell{'A', 12, 0};
  screen.at(1, 2) = Cell{'B', 12, 0};
  screen.at(1, 3) = Cell{'C', 15, 1};
  EXPECT_EQ(display.update(screen), "\x1b[91mAB\x1b[97m\x1b[44mC");

  TerminalCapabilities eight = xtermLike();
  eight.colours = 8;
  TerminalDisplay dim(eight, true);
  dim.setSize(80, 24);
  dim.update(TextScreen{});
  TextScreen bright;
  bright.at(1, 1) = Cell{'A', 12, 0};
  bright.at(1, 2) = Cell{'B', 4, 0};
  EXPECT_EQ(dim.update(bright), "\x1b[1m\x1b[31mA\x1b[m\x1b[31m\x1b[40mB");
}

// A cursor that cannot be hidden stands on the focus too, and without one
// waits where it sits beside no text.
TEST_F(TerminalDisplayTest, ACursorThatCannotHideIsParkedInTheLastCell) {
  TerminalCapabilities vt100 = xtermLike();
  vt100.hideCursor.clear();
  TerminalDisplay display(vt100, true);
  display.setSize(80, 24);
  display.update(menuWithCursorAt(1));
  EXPECT_EQ(display.update(menuWithCursorAt(2)), " \x1b[2B\b\xe2\x96\xba\b");
  TextScreen message;
  message.at(12, 30) = Cell{'M', 15, 0};
  EXPECT_TRUE(display.update(message).ends_with("\x1b[24;80H"));
}

// Where the menu's cursor glyph has been drawn over (the battle's commands
// erased while a turn plays out), its place is no focus: the cursor stays
// where the frame left it.
TEST_F(TerminalDisplayTest, AFocusWhoseGlyphIsDrawnOverIsNoFocus) {
  TerminalDisplay display(xtermLike(), true);
  display.setSize(80, 24);
  display.update(menuWithCursorAt(2));
  TextScreen erased = menuWithCursorAt(2);
  erased.at(4, 2) = Cell{' ', 15, 0};
  erased.at(20, 30) = Cell{'X', 15, 0};
  EXPECT_EQ(display.update(erased), " \x1b[20;30HX");
}

TEST_F(TerminalDisplayTest, TheLastCellStaysUnwrittenWhereItWouldScroll) {
  TerminalCapabilities caps = xtermLike();
  caps.wrapIsDeferred = false;
  TerminalDisplay display(caps, true);
  display.setSize(80, 24);
  TextScreen screen;
  display.update(screen);
  screen.at(24, 80) = Cell{'X', 7, 0};
  screen.at(24, 79) = Cell{'Y', 7, 0};
  EXPECT_EQ(display.update(screen), "\x1b[24;79H\x1b[37mY");
}

TEST_F(TerminalDisplayTest, FortyColumnsAreDoubledAndTheSmallTerminalGetsANotice) {
  TerminalDisplay display(xtermLike(), true);
  display.setSize(80, 24);
  TextScreen screen(40);
  display.update(screen);
  screen.at(1, 1) = Cell{196, 7, 0};  // ─ goes on through the second column
  screen.at(1, 2) = Cell{'A', 7, 0};
  EXPECT_EQ(display.update(screen),
            "\x1b[37m\xe2\x94\x80\xe2\x94\x80"
            "A");

  display.setSize(60, 20);
  EXPECT_TRUE(display.tooSmall());
  const std::string notice = display.sizeNotice();
  EXPECT_NE(notice.find("Aumente a janela do terminal para pelo menos 80x23."), std::string::npos)
      << notice;
  EXPECT_NE(notice.find("Tamanho atual: 60x20."), std::string::npos) << notice;
  // A line of the notice as wide as the terminal stays whole.
  const std::string_view wide = "Aumente a janela do terminal para pelo menos 80x23.";
  display.setSize(static_cast<int>(wide.size()), 20);
  EXPECT_NE(display.sizeNotice().find(wide), std::string::npos);
}

// A terminal without a screen of its own for the game (no rmcup) is erased
// as the game leaves it, so that no frame of the game is left behind.
TEST_F(TerminalDisplayTest, WithoutItsOwnScreenTheTerminalIsErasedAtTheEnd) {
  TerminalCapabilities caps = xtermLike();
  caps.enterFullScreen.clear();
  caps.leaveFullScreen.clear();
  TerminalDisplay display(caps, true);
  EXPECT_NE(display.leave().find(caps.clear), std::string::npos);
}

TEST_F(TerminalDisplayTest, OutsideUtf8TheGlyphsAreAscii) {
  TerminalDisplay display(xtermLike(), false);
  display.setSize(80, 24);
  display.update(TextScreen{});
  TextScreen screen;
  screen.at(1, 1) = Cell{218, 7, 0};
  screen.at(1, 2) = Cell{16, 7, 0};
  EXPECT_EQ(display.update(screen), "\x1b[37m+>");
}

TEST(TerminalAsciiGlyph, GivesTheLikenessOfTheGamesGlyphs) {
  // The last row holds the fallback: a character without a likeness, the replacement character and
  // a control character all give a question mark.
  const std::pair<char, std::u32string_view> cases[] = {
      {'+', U"┌┐└┘├┤┬┴┼╔╗╚╝╬"},
      {'-', U"─═┄"},
      {'|', U"│║┆"},
      {'>', U"►≥"},
      {'<', U"◄≤«"},
      {'#', U"█▓▒░▄▀▌▐■"},
      {'.', U"·∙"},
      {'c', U"ç"},
      {'C', U"Ç"},
      {'a', U"ãáâà"},
      {'e', U"éê"},
      {'i', U"í"},
      {'o', U"õóô"},
      {'u', U"ú"},
      {'"', U"“”"},
      {'\'', U"‘’"},
      {'A', U"A"},
      {' ', U" "},
      {'?', U"♪\uFFFD\u0085"},
  };
  for (const auto& [ascii, chars] : cases) {
    for (const char32_t ch : chars) {
      EXPECT_EQ(asciiGlyph(ch), ascii) << "U+" << std::hex << static_cast<unsigned>(ch);
    }
  }
}

TEST(TerminalAsciiGlyph, EveryCodePageCharacterBecomesPrintableAscii) {
  // An int counter, as an eight-bit one would wrap at 255 and never end the loop.
  for (int code = 0; code < 256; ++code) {
    const char ascii = asciiGlyph(cp437ToUnicode(static_cast<std::uint8_t>(code)));
    EXPECT_TRUE(ascii >= ' ' && ascii <= '~') << code;
  }
}

TEST(TerminalAsciiText, ReplacesEachCharacterByItsLikeness) {
  // The malformed bytes are octal escapes, which end after three digits; a hexadecimal escape
  // would swallow the b after it. 303 starts a two-byte character, but the a that follows cannot
  // continue it, so the result is ?ab and not a lone question mark.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"introduçao", "introducao"},
      {"┌───┐", "+---+"},
      {"│ ► Atacar │", "| > Atacar |"},
      {"└───┘", "+---+"},
      {"███▓▒░ · ·", "###### . ."},
      {"Não há ação ── “ok” …", "Nao ha acao -- \"ok\" ."},
      {"", ""},
      // A malformed byte stands alone and takes none of its neighbours with it.
      {"a\377b", "a?b"},
      {"ab\303", "ab?"},
      {"\303ab", "?ab"},
  };
  for (const auto& [utf8, ascii] : cases) EXPECT_EQ(asciiText(utf8), ascii) << utf8;
}

}  // namespace
}  // namespace zarkoven
