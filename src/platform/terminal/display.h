// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "platform/terminal/capabilities.h"
#include "platform/terminal/charset.h"
#include "platform/text_screen.h"

namespace zarkoven {

// The game's grid as bytes for the terminal. It remembers what the terminal
// shows, where its cursor is and which attributes are set, so that a frame
// sends only the cells that changed, moves only where it must and sets
// attributes only when they change. The grid is black behind its text, as on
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
  TerminalDisplay(TerminalCapabilities capabilities, const LocaleCharset& charset);
  // utf8: the program's locale, which is UTF-8; otherwise ASCII.
  TerminalDisplay(TerminalCapabilities capabilities, bool utf8);

  void setSize(int columns, int rows);
  bool tooSmall() const { return columns_ < kMinColumns || rows_ < kMinRows; }

  // The bytes that enter and leave full-screen mode; forget() what was shown
  // when entering again.
  std::string enter() const;
  std::string leave() const;
  // Clears the ordinary screen in the terminal's own colours.
  std::string clearInDefault() const { return caps_.reset + erasure(); }

  // The bytes that bring the terminal from what it shows to `screen`: the
  // changed cells, or everything when the terminal's contents are unknown.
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

  Glyph glyphFor(char32_t ch, const LocaleCharset& charset) const;
  Pen penFor(const Cell& cell) const;
  void usePen(std::string& out, const Pen& pen, bool blank);
  void useAlternate(std::string& out, bool on);
  void moveTo(std::string& out, int row, int column);
  void put(std::string& out, int row, int column, const Pen& pen, const Glyph& glyph);
  std::string erasure() const;
  void clearInBlack(std::string& out);
  void parkCursor(std::string& out);
  int drawnColumns() const { return std::min(columns_, TextScreen::kMaxColumns); }
  int drawnRows() const { return std::min(rows_, TextScreen::kRows); }

  TerminalCapabilities caps_;
  // Under direct colour, the terminal's number for each of the 16 colours.
  std::array<int, 16> directNumbers_{};
  std::array<Glyph, 256> glyphs80_;
  std::array<std::array<Glyph, 2>, 256> glyphs40_;
  int columns_ = kMinColumns;
  int rows_ = TextScreen::kRows;
  TextScreen shown_;
  bool shownValid_ = false;
  std::optional<Pen> pen_;
  std::optional<bool> alternate_;              // the alternate character set is on
  std::optional<std::pair<int, int>> cursor_;  // 0-based row and column
};

}  // namespace zarkoven
