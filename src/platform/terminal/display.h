// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/terminal/capabilities.h"
#include "platform/terminal/charset.h"
#include "platform/text_screen.h"

namespace zarkoven {

// What the kernel does to the bytes on their way to the terminal (the
// terminal's output flags), on which the display's short moves depend.
struct LineOutput {
  bool known = true;               // the flags could be read
  bool lineFeedReturns = true;     // OPOST and ONLCR: a line feed goes out as CR LF
  bool carriageReturnKept = true;  // neither OCRNL nor ONOCR: a carriage return goes as sent
};

// The game's grid as bytes for the terminal. It remembers what the terminal
// shows, where its cursor is and which attributes are set, so that a frame
// sends only the cells that changed, moves by the shortest of the entry's own
// moves (or by writing again the few cells between) and sets attributes only
// when they change. The grid is black behind its text, as on
// the console the game was made for, and so is the rest of the terminal where
// clearing can make it so. Whatever the terminal's size, nothing beyond the
// grid's 80x25 cells is written; the rest is only erased, with the whole
// terminal, whenever everything is painted anew.
class TerminalDisplay {
 public:
  static constexpr int kMinColumns = 80;
  static constexpr int kMinRows = 23;

  // Each glyph of code page 437 is drawn as the locale's character set has
  // it, else through the terminal's alternate character set (frames, blocks),
  // else as a likeness in ASCII.
  TerminalDisplay(TerminalCapabilities capabilities, const LocaleCharset& charset,
                  LineOutput lineOutput = {});
  // utf8: the program's locale, which is UTF-8; otherwise ASCII.
  TerminalDisplay(TerminalCapabilities capabilities, bool utf8, LineOutput lineOutput = {});

  void setSize(int columns, int rows);
  bool tooSmall() const { return columns_ < kMinColumns || rows_ < kMinRows; }

  // The bytes that enter and leave full-screen mode; forget() what was shown
  // when entering again. Entering is the screen's part and the keys' part
  // (keypad and paste modes), which may already be on.
  std::string enter() const { return enterScreen() + keysOn(); }
  std::string enterScreen() const;
  std::string keysOn() const;
  std::string leave() const;
  // Clears the ordinary screen in the terminal's own colours.
  std::string clearInDefault() const { return caps_.reset + erasure(); }

  // The bytes that bring the terminal from what it shows to `screen`: the
  // changed cells, or everything when the terminal's contents are unknown.
  // The cursor is left on the screen's focus where it has one, so that a
  // screen reader or a braille display that follows it reads the choice.
  std::string update(const TextScreen& screen);
  // Forgets what the terminal shows, so the next update paints everything.
  void forget();
  // The notice in place of the grid when the terminal is too small.
  std::string sizeNotice();

 private:
  // The attributes a cell is written with, in the terminal's own numbers
  // (-1: the terminal's default colour).
  struct Pen {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool reverse = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };

  // What a cell's character is sent as.
  struct Glyph {
    std::string bytes;
    bool alternate = false;  // in the alternate character set
    bool blank() const { return bytes == " " && !alternate; }
  };

  // What one cell of the terminal shows: a glyph (none where it is not
  // known) in a pen.
  struct Look {
    const Glyph* glyph = nullptr;
    Pen pen;
  };
  static constexpr int kCells = TextScreen::kRows * TextScreen::kMaxColumns;
  // The grid's cells of the terminal, row by row, TextScreen::kMaxColumns a row.
  using Picture = std::array<Look, kCells>;
  using Cells = std::bitset<kCells>;

  // The moves the entry has that arrive as they are sent: the one-step ones,
  // and the formats that take one number (so many steps, a column, a row).
  enum Format { DownBy, UpBy, RightBy, LeftBy, ToColumn, ToRow, kFormats };
  struct Moves {
    std::string carriageReturn, down, up, right, left;
    std::array<std::string, kFormats> formats;
    bool newline = false;  // a line feed goes down to the next line's first column
  };

  // What the terminal is in: where its cursor is (0-based row and column),
  // the attributes set, the alternate character set on or off.
  struct State {
    std::optional<std::pair<int, int>> cursor;
    std::optional<Pen> pen;
    std::optional<bool> alternate;
  };

  Glyph glyphFor(char32_t ch, const LocaleCharset& charset) const;
  Pen penFor(const Cell& cell) const;
  void usePen(std::string& out, const Pen& pen, bool blank);
  void useAlternate(std::string& out, bool on);
  bool alternateIs(bool on) const;
  static bool sameLook(const Look& a, const Look& b);
  bool writesAsShown(const Look& look) const;
  std::string safe(std::string move) const;
  const std::string& filled(Format format, int number) const;
  const std::string& cursorTo(int row, int column) const;
  std::string repeated(const std::string& step, int times, std::size_t shorterThan) const;
  std::string rewritten(int row, int from, int to, const Cells& pending) const;
  std::optional<std::string> alongRow(int row, int from, int to, const Cells& pending) const;
  std::optional<std::string> alongColumn(int from, int to) const;
  std::string cheapestMove(int row, int column, const Cells& pending) const;
  void moveTo(std::string& out, int row, int column, const Cells& pending);
  void put(std::string& out, int row, int column, Cells& pending);
  // Cells of one row, columns from up to (not including) to.
  struct Span {
    int row = -1;
    int from = 0;
    int to = 0;
    bool holds(int r, int c) const { return r == row && c >= from && c < to; }
  };
  std::string drawInOrder(Cells pending, int rows, int columns, Span last,
                          std::optional<std::pair<int, int>> focus);
  std::string draw(int rows, int columns, const Cells& candidates,
                   std::optional<std::pair<int, int>> focus);
  std::string erasure() const;
  void clearInBlack(std::string& out);
  void parkCursor(std::string& out, const Cells& pending);
  int drawnColumns() const { return std::min(columns_, TextScreen::kMaxColumns); }
  int drawnRows() const { return std::min(rows_, TextScreen::kRows); }
  static int cellOf(int row, int column) { return row * TextScreen::kMaxColumns + column; }

  TerminalCapabilities caps_;
  LineOutput lineOutput_;
  Moves moves_;
  // Under direct colour, the terminal's number for each of the 16 colours.
  std::array<int, 16> directNumbers_{};
  std::array<Glyph, 256> glyphs80_;
  std::array<std::array<Glyph, 2>, 256> glyphs40_;
  Glyph blank_{" "};
  int columns_ = kMinColumns;
  int rows_ = TextScreen::kRows;
  // What the terminal shows, and what the frame being drawn is to show: the
  // grid last drawn as the terminal's cells.
  Picture shown_;
  Picture wanted_;
  TextScreen drawn_;
  bool shownValid_ = false;
  State state_;
  // The moves filled in, each once: they are looked at many times a frame.
  // Kept by their arguments only where asked for, a few dozen of the
  // thousands there could be, so that the display stays small.
  mutable std::unordered_map<int, std::string> filled_;
  mutable std::unordered_map<int, std::string> cursorTo_;
};

}  // namespace zarkoven
