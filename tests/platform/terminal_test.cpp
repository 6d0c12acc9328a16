#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/terminal/ascii_glyphs.h"
#include "platform/terminal/display.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keyboard.h"

namespace zarkoven {
namespace {

using keys::extended;
using terminal_text::asciiGlyph;
using terminal_text::asciiText;
using terminal_text::Decoded;
using terminal_text::decodeKey;

const std::string kReport = "(report)";
const std::string kDown = "\x1b[B";

std::string functionKey(int n) {
  return extended(n <= 10 ? scan::f1 + n - 1 : (n == 11 ? scan::f11 : scan::f12));
}

struct SequenceCase {
  std::string_view bytes;  // one key as the terminal sends it
  std::string key;         // kReport: no key at all
};

// Alone with nothing after it, and typed ahead of a Down, each sequence gives
// its key from exactly its own bytes; while more may come, every shorter part
// of it waits for the rest.
TEST(TerminalDecodeKey, EachSequenceTakesExactlyItsBytes) {
  const SequenceCase cases[] = {
      {"\x1b", keys::escape},
      {"\x1b[A", keys::up},
      {"\x1b[B", keys::down},
      {"\x1b[C", keys::right},
      {"\x1b[D", keys::left},
      {"\x1bOA", keys::up},
      {"\x1bOB", keys::down},
      {"\x1bOC", keys::right},
      {"\x1bOD", keys::left},
      // Modifiers are dropped: the game has no use for Ctrl-Up apart from Up.
      {"\x1b[1;5A", keys::up},
      {"\x1b[1;2B", keys::down},
      {"\x1b[1;3C", keys::right},
      {"\x1b[1;6D", keys::left},
      {"\x1b[H", extended(scan::home)},
      {"\x1b[F", extended(scan::end)},
      {"\x1bOH", extended(scan::home)},
      {"\x1bOF", extended(scan::end)},
      {"\x1b[1~", extended(scan::home)},
      {"\x1b[4~", extended(scan::end)},
      {"\x1b[7~", extended(scan::home)},
      {"\x1b[8~", extended(scan::end)},
      {"\x1b[5~", extended(scan::pageUp)},
      {"\x1b[6~", extended(scan::pageDown)},
      {"\x1b[2~", extended(scan::insert)},
      {"\x1b[3;5~", extended(scan::del)},
      {"\x1b[E", extended(scan::centre)},
      {"\x1b[Z", extended(scan::backTab)},
      {"\x1bOP", functionKey(1)},
      {"\x1bOS", functionKey(4)},
      {"\x1b[1;2P", functionKey(1)},
      {"\x1b[1;2R", functionKey(3)},
      {"\x1b[[A", functionKey(1)},
      {"\x1b[[E", functionKey(5)},
      {"\x1b[11~", functionKey(1)},
      {"\x1b[15~", functionKey(5)},
      {"\x1b[17~", functionKey(6)},
      {"\x1b[21~", functionKey(10)},
      {"\x1b[23~", functionKey(11)},
      {"\x1b[24;5~", functionKey(12)},
      // The keypad in application mode.
      {"\x1bOM", keys::enter},
      {"\x1bOp", "0"},
      {"\x1bOy", "9"},
      {"\x1bOk", "+"},
      {"\x1bOo", "/"},
      // Keys the game has no name for are still keys.
      {"\x1b[X", keys::unknown},
      {"\x1b[16~", keys::unknown},
      {"\x1b[4294967297~", keys::unknown},  // too long for any key, and for an int
      {"\x1b[[Z", keys::unknown},
      {"\x1bx", keys::unknown},         // Alt-x
      {"\x1b\xc3\xa3", keys::unknown},  // Alt-ã
      // Characters.
      {"a", "a"},
      {"\r", keys::enter},
      {"\n", keys::enter},
      {" ", keys::space},
      {"\x7f", "\b"},
      {std::string_view("\0", 1), extended(scan::ctrlAt)},
      {"\x13", "\x13"},                     // Ctrl-S
      {"\x11", "\x11"},                     // Ctrl-Q
      {"\xc3\xa7", "\x87"},                 // ç
      {"\xc3\xa3", keys::unknown},          // ã: no code page character, still a key
      {"\xc3\xb5", keys::unknown},          // õ
      {"\xe2\x82\xac", keys::unknown},      // €
      {"\xf0\x9f\x98\x80", keys::unknown},  // an emoji
      // Symbols the code page shows at control codes are no control keys.
      {"\xe2\x86\x90", keys::unknown},  // ← 27, not Escape
      {"\xe2\x99\xaa", keys::unknown},  // ♪ 13, not Enter
      {"\xe2\x98\xba", keys::unknown},  // ☺ 1
      {"\xe2\x97\x98", keys::unknown},  // ◘ 8, not Backspace
      {"\xe2\x97\x8b", keys::unknown},  // ○ 9, not Tab
      {"\xe2\x96\xba", keys::unknown},  // ► 16
      {"\xe2\x8c\x82", "\x7f"},         // ⌂, the code page's 127
      // Reports of the terminal.
      {"\x1b[M !!", kReport},  // the old mouse report
      {"\x1b[M\x23\x7f\x7f", kReport},
      {"\x1b[<0;10;5M", kReport},
      {"\x1b[<0;10;5m", kReport},
      {"\x1b[32;10;5M", kReport},
      {"\x1b[I", kReport},       // focus in
      {"\x1b[O", kReport},       // focus out
      {"\x1b[12;40R", kReport},  // cursor position
      {"\x1b[?1;2c", kReport},   // device attributes
      {"\x1b[>41;354;0c", kReport},
      {"\x1b[0n", kReport},
      {"\x1b[?2004;1$y", kReport},
      {"\x1b[200~", kReport},
      {"\x1b]11;rgb:0000/0000/0000\x07", kReport},
      {"\x1b]11;rgb:0000/0000/0000\x1b\\", kReport},
      {"\x1bP1$r0m\x1b\\", kReport},
      {"\x1b_Gi=1;OK\x1b\\", kReport},
  };
  for (const SequenceCase& c : cases) {
    const std::string alone(c.bytes);
    for (const std::string& input : {alone, alone + kDown}) {
      const Decoded d = decodeKey(input, input != alone, true);
      const auto kind = c.key == kReport ? Decoded::Kind::Report : Decoded::Kind::Key;
      EXPECT_EQ(d.kind, kind) << testing::PrintToString(input);
      if (kind == Decoded::Kind::Key) {
        EXPECT_EQ(d.key, c.key) << testing::PrintToString(input);
      }
      EXPECT_EQ(d.length, alone.size()) << testing::PrintToString(input);
    }
    for (std::size_t part = 1; part < alone.size(); ++part) {
      EXPECT_EQ(decodeKey(alone.substr(0, part), true, true).kind, Decoded::Kind::Incomplete)
          << testing::PrintToString(alone.substr(0, part));
    }
  }
}

TEST(TerminalDecodeKey, OutsideUtf8EachHighByteIsAKeyOfItsOwn) {
  for (const std::string_view input : {"\xe3", "\xc3\xa3"}) {
    const Decoded d = decodeKey(input, true, false);
    EXPECT_EQ(d.kind, Decoded::Kind::Key);
    EXPECT_EQ(d.key, keys::unknown);
    EXPECT_EQ(d.length, 1u);
  }
}

TEST(TerminalDecodeKey, UnknownKeyMatchesNoGameKey) {
  for (const std::string& key :
       {keys::up, keys::down, keys::left, keys::right, keys::enter, keys::escape, keys::space}) {
    EXPECT_NE(keys::unknown, key);
  }
}

std::vector<std::string> takeAll(KeyBuffer& buffer, bool moreMayCome) {
  std::vector<std::string> keys;
  while (auto key = buffer.take(moreMayCome)) keys.push_back(*key);
  return keys;
}

struct TypingCase {
  std::vector<std::string_view> presses;  // each as the terminal sends it
  std::vector<std::string> keys;
};

// Typed ahead, all the bytes arrive in one read; typed slowly, each press
// arrives byte by byte and a pause follows it.
TEST(TerminalKeyBuffer, TypedAheadDecodesAsTypedSlowly) {
  const std::string esc = keys::escape;
  const TypingCase cases[] = {
      {{"\x1b", "\x1b[B"}, {esc, keys::down}},
      {{"\x1b", " "}, {esc, keys::space}},
      {{"\x1b", "\r"}, {esc, keys::enter}},
      {{"\x1b", "\x1b"}, {esc, esc}},
      {{"\x1b[B", "\x1b", "\x1b[B"}, {keys::down, esc, keys::down}},
      {{"\x1b", "\x1bOB"}, {esc, keys::down}},
      {{"\xc3\xa3", "\r"}, {keys::unknown, keys::enter}},
      {{"\x1b[M !!", "\x1b[B"}, {keys::down}},
      {{"\x1b[I", "\x1b[O", "x"}, {"x"}},
      {{"\x1b]11;rgb:0000/0000/0000\x07", "\x1b"}, {esc}},
      {{"\x1b[<0;10;5M", "\x1b[<0;10;5m", "\r"}, {keys::enter}},
      {{"\x13", "\x11"}, {"\x13", "\x11"}},
  };
  for (const TypingCase& c : cases) {
    KeyBuffer ahead(true);
    std::string all;
    for (const std::string_view press : c.presses) all += press;
    ahead.add(all);
    std::vector<std::string> aheadKeys = takeAll(ahead, true);
    for (std::string& key : takeAll(ahead, false)) aheadKeys.push_back(std::move(key));
    EXPECT_EQ(aheadKeys, c.keys) << testing::PrintToString(all);

    KeyBuffer slowly(true);
    std::vector<std::string> slowKeys;
    for (const std::string_view press : c.presses) {
      for (const char byte : press) {
        slowly.add(std::string_view(&byte, 1));
        for (std::string& key : takeAll(slowly, true)) slowKeys.push_back(std::move(key));
      }
      for (std::string& key : takeAll(slowly, false)) slowKeys.push_back(std::move(key));
    }
    EXPECT_EQ(slowKeys, c.keys) << testing::PrintToString(all);
  }
}

TEST(TerminalKeyBuffer, PeekLeavesTheKeyAndClearDropsEverything) {
  KeyBuffer buffer(true);
  buffer.add("a\x1b[");
  ASSERT_NE(buffer.peek(true), nullptr);
  EXPECT_EQ(*buffer.peek(true), "a");
  EXPECT_EQ(buffer.take(true), "a");
  EXPECT_EQ(buffer.peek(true), nullptr);
  EXPECT_TRUE(buffer.holdsPart());
  buffer.clear();
  EXPECT_FALSE(buffer.holdsPart());
  EXPECT_EQ(buffer.take(false), std::nullopt);
}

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
  caps.foreground = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  caps.background = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  caps.colours = 256;
  caps.autoMargin = true;
  caps.wrapIsDeferred = true;
  caps.clearsInColour = true;
  return caps;
}

// The main menu's frame with its cursor at entry n.
TextScreen menuWithCursorAt(int n) {
  TextScreen screen;
  screen.fill(Cell{' ', 15, 0});
  for (int entry = 1; entry <= 7; ++entry) {
    screen.at(2 * entry, 1) = Cell{179, 15, 0};
    screen.at(2 * entry, 3) = Cell{'A', 15, 0};
    screen.at(2 * entry, 12) = Cell{179, 15, 0};
  }
  screen.at(2 * n, 2) = Cell{16, 15, 0};
  return screen;
}

class TerminalDisplayTest : public testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_ALL, "C.UTF-8"); }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(TerminalDisplayTest, ACursorMoveSendsTwoCellsAndNoAttributes) {
  TerminalDisplay display(xtermLike(), true);
  display.setSize(80, 24);
  const std::string first = display.update(menuWithCursorAt(1));
  // Black behind everything, whatever the terminal's own background.
  EXPECT_EQ(first.rfind("\x1b[m\x1b[37m\x1b[40m\x1b[H\x1b[2J", 0), 0u)
      << testing::PrintToString(first);
  const std::string move = display.update(menuWithCursorAt(2));
  EXPECT_EQ(move, "\x1b[2;2H \x1b[4;2H\xe2\x96\xba");
  EXPECT_LE(move.size(), 20u);
  EXPECT_EQ(display.update(menuWithCursorAt(2)), "");
}

TEST_F(TerminalDisplayTest, ColoursAreSetOnlyWhenTheyChange) {
  TerminalDisplay display(xtermLike(), true);
  display.setSize(80, 24);
  TextScreen screen;
  display.update(screen);
  screen.at(1, 1) = Cell{'A', 12, 0};
  screen.at(1, 2) = Cell{'B', 12, 0};
  screen.at(1, 3) = Cell{'C', 15, 1};
  EXPECT_EQ(display.update(screen), "\x1b[1;1H\x1b[91mAB\x1b[97m\x1b[44mC");

  TerminalCapabilities eight = xtermLike();
  eight.colours = 8;
  TerminalDisplay dim(eight, true);
  dim.setSize(80, 24);
  dim.update(TextScreen{});
  TextScreen bright;
  bright.at(1, 1) = Cell{'A', 12, 0};
  bright.at(1, 2) = Cell{'B', 4, 0};
  EXPECT_EQ(dim.update(bright), "\x1b[1;1H\x1b[1m\x1b[31mA\x1b[m\x1b[31m\x1b[40mB");
}

TEST_F(TerminalDisplayTest, ACursorThatCannotHideIsParkedInTheLastCell) {
  TerminalCapabilities vt100 = xtermLike();
  vt100.hideCursor.clear();
  TerminalDisplay display(vt100, true);
  display.setSize(80, 24);
  display.update(menuWithCursorAt(1));
  const std::string move = display.update(menuWithCursorAt(2));
  EXPECT_EQ(move, "\x1b[2;2H \x1b[4;2H\xe2\x96\xba\x1b[24;80H");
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
  EXPECT_EQ(display.update(screen), "\x1b[24;79HY");
}

TEST_F(TerminalDisplayTest, FortyColumnsAreDoubledAndTheSmallTerminalGetsANotice) {
  TerminalDisplay display(xtermLike(), true);
  display.setSize(80, 24);
  TextScreen screen(40);
  display.update(screen);
  screen.at(1, 1) = Cell{196, 7, 0};  // ─ goes on through the second column
  screen.at(1, 2) = Cell{'A', 7, 0};
  EXPECT_EQ(display.update(screen),
            "\x1b[1;1H\xe2\x94\x80\xe2\x94\x80"
            "A ");

  display.setSize(60, 20);
  EXPECT_TRUE(display.tooSmall());
  const std::string notice = display.sizeNotice();
  EXPECT_NE(notice.find("Tamanho atual: 60x20."), std::string::npos) << notice;
}

TEST_F(TerminalDisplayTest, OutsideUtf8TheGlyphsAreAscii) {
  TerminalDisplay display(xtermLike(), false);
  display.setSize(80, 24);
  display.update(TextScreen{});
  TextScreen screen;
  screen.at(1, 1) = Cell{218, 7, 0};
  screen.at(1, 2) = Cell{16, 7, 0};
  EXPECT_EQ(display.update(screen), "\x1b[1;1H+>");
}

TEST(TerminalAsciiGlyph, GivesTheLikenessOfTheGamesGlyphs) {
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
  for (int code = 0; code < 256; ++code) {
    const char ascii = asciiGlyph(cp437ToUnicode(static_cast<std::uint8_t>(code)));
    EXPECT_TRUE(ascii >= ' ' && ascii <= '~') << code;
  }
}

TEST(TerminalAsciiText, ReplacesEachCharacterByItsLikeness) {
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
