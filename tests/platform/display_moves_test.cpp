// SPDX-License-Identifier: GPL-2.0-or-later
// The display's short moves, played into a terminal model: whatever moves an
// entry has or lacks, and however the kernel sends line feeds, every frame
// leaves each cell as the grid has it and the cursor on the focus.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/ascii_glyphs.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/display.h"
#include "support/terminal_model.h"
#include "support/terminfo_source.h"

namespace zarkoven {
namespace {

using testing::TerminalModel;

constexpr int kRows = 24;
constexpr int kDosToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// ISO-8859-1 written out, so that no locale is needed.
const LocaleCharset kLatin1([](char32_t ch) {
  return ch < 0x7F || (ch >= 0xA0 && ch <= 0xFF) ? std::string(1, static_cast<char>(ch)) : "";
});

std::string utf8Of(char32_t ch) {
  std::string out;
  appendUtf8(out, ch);
  return out;
}

// One terminal the display draws on: an entry of the database with some of
// its capabilities taken away, the kernel's line feeds, the locale.
struct Terminal {
  std::string name;
  TerminalEntry entry;
  LineOutput lineOutput;
  bool latin1 = false;
};

struct Expected {
  std::string text;
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
};

// What a cell of the grid is to look like on the terminal: the character the
// locale has, else the line-drawing one, else the ASCII likeness; the
// colours in the terminal's numbers, or bold and reverse without colours.
Expected expectedCell(const Cell& cell, const TerminalCapabilities& caps,
                      const LocaleCharset& charset) {
  Expected out;
  const char32_t ch = cp437ToUnicode(cell.code);
  if (!charset.encode(ch).empty()) {
    out.text = utf8Of(ch);
  } else if (const char letter = vt100LineDrawing(ch);
             letter && caps.alternateChars[static_cast<unsigned char>(letter)]) {
    out.text = std::string("acs:") + caps.alternateChars[static_cast<unsigned char>(letter)];
  } else {
    out.text = std::string(1, terminal_text::asciiGlyph(ch));
  }
  const bool bright = cell.fg >= 8;
  if (caps.colours >= 16) {
    out.fg = kDosToAnsi[cell.fg & 7] + (bright ? 8 : 0);
    out.bg = kDosToAnsi[cell.bg & 7];
  } else if (caps.colours >= 8) {
    out.fg = kDosToAnsi[cell.fg & 7];
    out.bg = kDosToAnsi[cell.bg & 7];
    out.bold = bright;
  } else {
    out.bold = bright;
    out.reverse = cell.bg != 0;
  }
  return out;
}

// Every difference between the model's cells and the grid, as lines.
std::vector<std::string> differences(const TerminalModel& model, const TextScreen& screen,
                                     const TerminalCapabilities& caps,
                                     const LocaleCharset& charset) {
  std::vector<std::string> out;
  const bool doubled = screen.columns() == 40;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < 80; ++column) {
      // A terminal that wraps at once would scroll from its last cell.
      const bool lastCell = row == kRows - 1 && column == 79;
      if (lastCell && caps.autoMargin && !caps.wrapIsDeferred) continue;
      const Cell& cell = screen.at(row + 1, (doubled ? column / 2 : column) + 1);
      Expected want = expectedCell(cell, caps, charset);
      if (doubled && column % 2 == 1) want.text = " ";
      const TerminalModel::Cell& got = model.at(row, column);
      const bool blank = want.text == " ";
      const bool same = got.text == want.text && got.bg == want.bg && got.reverse == want.reverse &&
                        (blank || (got.fg == want.fg && got.bold == want.bold));
      if (!same) {
        out.push_back(std::to_string(row) + "," + std::to_string(column) + ": '" + got.text + "' " +
                      std::to_string(got.fg) + "/" + std::to_string(got.bg) +
                      (got.bold ? " bold" : "") + (got.reverse ? " reverse" : "") + ", expected '" +
                      want.text + "' " + std::to_string(want.fg) + "/" + std::to_string(want.bg) +
                      (want.bold ? " bold" : "") + (want.reverse ? " reverse" : ""));
      }
    }
  }
  return out;
}

// A scripted xorshift, so that every run draws the same frames.
class Draws {
 public:
  explicit Draws(std::uint32_t seed) : state_(seed) {}
  int below(int n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<int>(state_ % static_cast<std::uint32_t>(n));
  }

 private:
  std::uint32_t state_;
};

void write(TextScreen& screen, int row, int column, std::u32string_view text, int fg, int bg) {
  for (const char32_t ch : text) {
    if (!screen.contains(row, column)) return;
    screen.at(row, column++) = Cell{static_cast<std::uint8_t>(unicodeToCp437(ch)),
                                    static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
  }
}

// The main menu's frame, its entries and a hero box, its cursor at entry n.
void drawMenu(TextScreen& screen, int n) {
  screen.fill(Cell{' ', 15, 0});
  write(screen, 1, 1, U"┌──────────┐", 15, 0);
  const std::u32string_view entries[] = {U"STATUS", U"LUTAR", U"SHOP", U"ITEM",
                                         U"SALVAR", U"ABRIR", U"SAIR"};
  for (int row = 2; row <= 14; ++row) write(screen, row, 1, U"│          │", 15, 0);
  for (int entry = 0; entry < 7; ++entry) write(screen, 2 * entry + 2, 4, entries[entry], 15, 0);
  write(screen, 15, 1, U"└──────────┘", 15, 0);
  write(screen, 19, 1, U"╔══════════╗", 15, 0);
  write(screen, 20, 1, U"║   VYRA   ║", 15, 0);
  write(screen, 21, 1, U"║ HP    16 ║", 15, 0);
  write(screen, 22, 1, U"╚══════════╝", 15, 0);
  write(screen, 2 * n, 2, U"►", 15, 0);
  screen.setFocus(2 * n, 2);
}

// Frames that ask for every kind of move: the menu's cursor up and down and
// round, text in runs with blanks between, colours that change within a
// row, frames, the right margin and the last cell, a cleared screen, 40
// columns, a terminal that was shown something else (a resume).
void playFrames(TerminalDisplay& display, TerminalModel& model, const Terminal& terminal,
                const TerminalCapabilities& caps, const LocaleCharset& charset,
                std::uint32_t seed) {
  TextScreen screen;
  int step = 0;
  const auto check = [&](const char* what) {
    ++step;
    model.play(display.update(screen));
    ASSERT_TRUE(model.errors().empty())
        << terminal.name << ", frame " << step << " (" << what << "): " << model.errors()[0];
    const auto wrong = differences(model, screen, caps, charset);
    ASSERT_TRUE(wrong.empty()) << terminal.name << ", frame " << step << " (" << what
                               << "): " << wrong.size() << " cells differ, first " << wrong[0];
    // The focus is the menu's cursor glyph while that is shown.
    const auto& focus = screen.focus();
    if (focus && focus->row <= kRows && screen.at(focus->row, focus->column).code == 16) {
      const int column = (focus->column - 1) * (screen.columns() == 40 ? 2 : 1);
      ASSERT_TRUE(model.cursorKnown()) << terminal.name << ", frame " << step;
      ASSERT_EQ(std::pair(model.cursorRow(), model.cursorColumn()),
                std::pair(focus->row - 1, column))
          << terminal.name << ", frame " << step << " (" << what << ")";
    } else if (caps.hideCursor.empty()) {
      ASSERT_EQ(std::pair(model.cursorRow(), model.cursorColumn()), std::pair(kRows - 1, 79))
          << terminal.name << ", frame " << step << " (" << what << ")";
    }
  };
  for (const int n : {1, 2, 3, 4, 5, 6, 7, 1, 7, 6, 5, 3}) {
    drawMenu(screen, n);
    check("the menu");
    if (::testing::Test::HasFatalFailure()) return;
  }
  // A repaint after a resume whose first text is in the grey of the
  // terminal's reset: the clear's black blank set no foreground.
  display.forget();
  screen.fill(Cell{' ', 7, 0});
  write(screen, 1, 1, U"Pressione", 7, 0);
  check("a repaint");
  if (::testing::Test::HasFatalFailure()) return;
  // A blank sets only its background: the text after it in its colours
  // still sets the foreground.
  write(screen, 2, 1, U"A", 15, 0);
  write(screen, 2, 2, U"  B", 7, 1);
  check("a blank between colours");
  if (::testing::Test::HasFatalFailure()) return;
  Draws draw(seed);
  const std::u32string_view texts[] = {U"ATAQUE", U"  ",         U"│ ► SIM │",
                                       U"ÇÃO é",  U"═══╬═══",    U"▒▒██▄▀",
                                       U"·  ·",   U"1234567890", U"VOCE GANHOU 12 TALVEKS",
                                       U" ┌─┐ ",  U"♪☺←",        U"x"};
  const int colours[][2] = {{15, 0}, {7, 0}, {14, 1}, {12, 4}, {10, 0}, {0, 7}, {15, 4}};
  for (int i = 0; i < 160; ++i) {
    const int kind = draw.below(10);
    const auto& colour = colours[draw.below(7)];
    if (kind <= 3) {
      write(screen, draw.below(25) + 1, draw.below(screen.columns()) + 1, texts[draw.below(12)],
            colour[0], colour[1]);
    } else if (kind == 4) {
      const int top = draw.below(25) + 1;
      const int left = draw.below(screen.columns()) + 1;
      for (int row = top; row < top + draw.below(4) + 1 && row <= 25; ++row) {
        for (int column = left; column < left + draw.below(30) + 1; ++column) {
          if (screen.contains(row, column))
            screen.at(row, column) = Cell{' ', 7, std::uint8_t(colour[1])};
        }
      }
    } else if (kind == 5) {
      // A menu's cursor moved: the old glyph blanked, the new one drawn.
      if (const auto focus = screen.focus()) screen.at(focus->row, focus->column).code = ' ';
      const int row = draw.below(23) + 1;
      const int column = draw.below(screen.columns()) + 1;
      write(screen, row, column, U"►", colour[0], colour[1]);
      screen.setFocus(row, column);
    } else if (kind == 6) {
      const int row = draw.below(25) + 1;
      write(screen, row, screen.columns() - draw.below(3), texts[draw.below(12)], colour[0],
            colour[1]);
    } else if (kind == 7 && draw.below(4) == 0) {
      screen.fill(Cell{' ', 7, 0});
    } else if (kind == 8 && draw.below(6) == 0) {
      // The opening's 40 columns, letters and stars only, and back.
      screen.setColumns(screen.columns() == 40 ? 80 : 40);
      if (screen.columns() == 40) write(screen, 3, 5, U"M I R A L  ·  D E O N", 14, 0);
    } else if (kind == 9 && draw.below(5) == 0) {
      display.forget();
      model.play(std::string(1, '\x1b') + "[H" + std::string(1, '\x1b') + "[m");
    }
    if (screen.columns() == 40) {
      // Only what doubles into a blank right half is drawn in 40 columns here.
      for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 40; ++column) {
          Cell& cell = screen.at(row, column);
          const char32_t ch = cp437ToUnicode(cell.code);
          if (!((ch >= U'A' && ch <= U'Z') || ch == U' ' || ch == U'·')) cell.code = 'o';
        }
      }
    }
    check("a change");
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TerminalEntry without(TerminalEntry entry, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) {
    entry.strings.erase(std::string(name));
    entry.flags.erase(std::string(name));
  }
  return entry;
}

class TerminalMoves : public ::testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_ALL, "C.UTF-8"); }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }

  void playOn(const Terminal& terminal, std::uint32_t seed) {
    SCOPED_TRACE(terminal.name);
    const auto caps = TerminalCapabilities::from(terminal.entry);
    ASSERT_TRUE(caps);
    const LocaleCharset charset = terminal.latin1 ? kLatin1 : LocaleCharset::current();
    TerminalDisplay display(*caps, charset, terminal.lineOutput);
    display.setSize(80, kRows);
    TerminalModel model({kRows, 80, caps->autoMargin, caps->wrapIsDeferred, caps->clearsInColour,
                         terminal.lineOutput.lineFeedReturns,
                         !terminal.lineOutput.carriageReturnKept, terminal.latin1});
    model.play(display.enter());
    playFrames(display, model, terminal, *caps, charset, seed);
  }
};

constexpr std::string_view kEntries[] = {
    "xterm-256color", "screen", "tmux-256color",        "linux",
    "vt100",          "vt220",  "rxvt-unicode-256color"};

// Each entry as the database has it, with the kernel's ONLCR on and off and
// its flags unknown, in UTF-8 and in ISO-8859-1 (its frames in the
// alternate character set).
TEST_F(TerminalMoves, EveryEntryDrawsCellForCellWhateverTheLineFeedsDo) {
  const LineOutput outputs[] = {{true, true, true},
                                {true, false, true},
                                {false, false, false},
                                {true, true, false},
                                {true, false, false}};
  for (const std::string_view name : kEntries) {
    const auto entry = TerminalEntry::read(std::string(name).c_str());
    if (!entry) GTEST_SKIP() << "no terminfo entry " << name;
    for (const LineOutput& output : outputs) {
      for (const bool latin1 : {false, true}) {
        const std::string what = std::string(name) + (output.known ? "" : ", flags unknown") +
                                 (output.lineFeedReturns ? ", ONLCR" : "") +
                                 (output.carriageReturnKept ? "" : ", OCRNL") +
                                 (latin1 ? ", ISO-8859-1" : ", UTF-8");
        playOn({what, *entry, output, latin1}, 7);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Each move the display may choose, taken away in turn, and all of them:
// the others (or cup alone) still bring every cell where it belongs.
TEST_F(TerminalMoves, EveryEntryDrawsCellForCellWithoutEachOfItsMoves) {
  const std::initializer_list<std::string_view> removals[] = {
      {"cr"},
      {"cud1"},
      {"cuu1"},
      {"cuf1"},
      {"cub1"},
      {"cud"},
      {"cuu"},
      {"cuf"},
      {"cub"},
      {"hpa"},
      {"vpa"},
      {"hpa", "vpa", "cuf", "cub"},
      {"cr", "cud1", "cuu1", "cuf1", "cub1", "cud", "cuu", "cuf", "cub", "hpa", "vpa"},
      {"bce"},
      {"xenl"},
      {"am"},
      {"am", "xenl"}};
  for (const std::string_view name : {"xterm-256color", "vt100", "linux", "screen"}) {
    const auto entry = TerminalEntry::read(std::string(name).c_str());
    if (!entry) GTEST_SKIP() << "no terminfo entry " << name;
    for (const auto& removal : removals) {
      std::string what = std::string(name) + " without";
      for (const std::string_view capability : removal) what += " " + std::string(capability);
      playOn({what, without(*entry, removal), {}, name == "vt100"}, 11);
      if (HasFatalFailure()) return;
    }
  }
}

// A cud1 that is not a line feed, and an entry whose cud1 and cuf1 would be
// text (a space that overwrites): the first is a move, the second none.
TEST_F(TerminalMoves, OnlyMovesThatAreCommandsAreTaken) {
  const auto xterm = TerminalEntry::read("xterm-256color");
  if (!xterm) GTEST_SKIP() << "no terminfo entry xterm-256color";
  TerminalEntry escapes = *xterm;
  escapes.strings["cud1"] = "\x1b[B";
  playOn({"xterm-256color, cud1=\\E[B", escapes, {}, false}, 13);
  TerminalEntry text = without(*xterm, {"cuf", "hpa"});
  text.strings["cuf1"] = " ";
  playOn({"xterm-256color, cuf1 a space", text, {}, false}, 17);
}

// The bytes of a main-menu cursor move, which the bench counts: on xterm,
// the old glyph blanked where the cursor stands, two rows down, one column
// back, the new glyph and the cursor back on it; with fewer moves, the
// shortest of those the entry has.
TEST_F(TerminalMoves, AMenuMoveIsAsShortAsTheEntryAllows) {
  struct Case {
    std::string_view name;
    std::initializer_list<std::string_view> removed;
    std::string_view down, up;  // STATUS to LUTAR, and back
  };
  const Case cases[] = {
      {"xterm-256color", {}, " \x1b[2B\b\xe2\x96\xba\b", " \x1b[2A\b\xe2\x96\xba\b"},
      {"xterm-256color", {"vpa", "cud"}, " \x1b[4;2H\xe2\x96\xba\b", ""},
      {"vt100", {}, " \x1b[2B\b\xe2\x96\xba\b", " \x1b[2A\b\xe2\x96\xba\b"},
  };
  for (const Case& c : cases) {
    const auto entry = TerminalEntry::read(std::string(c.name).c_str());
    if (!entry) GTEST_SKIP() << "no terminfo entry " << c.name;
    const auto caps = TerminalCapabilities::from(without(*entry, c.removed));
    TerminalDisplay display(*caps, true);
    display.setSize(80, kRows);
    TextScreen screen;
    drawMenu(screen, 1);
    display.update(screen);
    drawMenu(screen, 2);
    EXPECT_EQ(display.update(screen), c.down) << c.name;
    if (c.up.empty()) continue;
    drawMenu(screen, 1);
    EXPECT_EQ(display.update(screen), c.up) << c.name;
  }
}

}  // namespace
}  // namespace zarkoven
