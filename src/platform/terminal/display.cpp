// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/display.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/palette.h"
#include "platform/terminal/ascii_glyphs.h"
#include "platform/terminal/charset.h"

namespace zarkoven {
namespace {

// The PC's colour numbers (blue is 1, red 4) in the ANSI order (red is 1, blue 4).
constexpr int kDosToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A 0xRRGGBB colour as a direct-colour terminal numbers it: each primary
// scaled to `bits` and packed red first.
int directColour(std::uint32_t rgb, int bits) {
  const std::uint32_t top = (1u << bits) - 1;
  std::uint32_t value = 0;
  for (int shift : {16, 8, 0}) {
    const std::uint32_t primary = (rgb >> shift) & 0xFF;
    value = (value << bits) | (primary * top + 127) / 255;
  }
  return static_cast<int>(value);
}

// A string with each run of (hexadecimal) digits as one '#': the form in which
// a format writes its number, whatever the number.
std::string shapeOf(std::string_view bytes) {
  std::string shape;
  for (const char ch : bytes) {
    const bool digit = std::isxdigit(static_cast<unsigned char>(ch));
    if (!digit || shape.empty() || shape.back() != '#') shape += digit ? '#' : ch;
  }
  return shape;
}

// The number a direct-colour terminal is sent for the colour. Some entries
// (xterm-direct256 and the like) give their lowest numbers to the palette, so
// that 0-7, 0-15 or 0-255 pick a palette colour (VGA blue, 170, would be
// xterm's pink): a colour whose number the formats write otherwise than they
// write white, surely a colour by value, is sent with the least step more of
// green or red, which no eye tells from it.
int directNumber(const TerminalCapabilities& caps, std::uint32_t rgb) {
  const int bits = caps.rgbBits;
  const int white = directColour(0xFFFFFF, bits);
  const std::string fgShape = shapeOf(caps.setForeground(white));
  const std::string bgShape = shapeOf(caps.setBackground(white));
  const auto byValue = [&](int value) {
    return shapeOf(caps.setForeground(value)) == fgShape &&
           shapeOf(caps.setBackground(value)) == bgShape;
  };
  const int value = directColour(rgb, bits);
  const int top = (1 << bits) - 1;
  const bool greenRoom = ((value >> bits) & top) < top;
  const bool redRoom = ((value >> (2 * bits)) & top) < top;
  const int green = greenRoom ? 1 << bits : 0;
  const int red = redRoom ? 1 << (2 * bits) : 0;
  for (const int nearby : {value, value + green, value + red, value + green + red}) {
    if (byValue(nearby)) return nearby;
  }
  return value;
}

// Line glyphs with an arm to the right, by the line that arm is made of.
constexpr std::u32string_view kRightArmSingle = U"─┌└├┬┴┼╓╙╟╥╨╫";
constexpr std::u32string_view kRightArmDouble = U"═╔╚╠╦╩╬╒╘╞╤╧╪";
constexpr std::u32string_view kShades = U"█▀▄░▒▓";

bool isIn(std::u32string_view set, char32_t ch) { return set.find(ch) != set.npos; }

// Breaks a notice into lines of at most `width` characters at the spaces.
std::vector<std::string> wrap(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    while (static_cast<int>(line.size()) > width) {
      lines.push_back(line.substr(0, width));
      line.erase(0, width);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

TerminalDisplay::TerminalDisplay(TerminalCapabilities capabilities, bool utf8)
    : TerminalDisplay(std::move(capabilities),
                      utf8 ? LocaleCharset::current() : LocaleCharset::ascii()) {}

TerminalDisplay::TerminalDisplay(TerminalCapabilities capabilities, const LocaleCharset& charset)
    : caps_(std::move(capabilities)) {
  if (caps_.rgbBits > 0) {
    for (int colour = 0; colour < 16; ++colour) {
      directNumbers_[colour] = directNumber(caps_, kTextPalette[colour]);
    }
  }
  for (int code = 0; code < 256; ++code) {
    const char32_t ch = cp437ToUnicode(static_cast<std::uint8_t>(code));
    glyphs80_[code] = glyphFor(ch, charset);
    // In 40 columns every cell is two terminal columns wide; lines and blocks
    // go on through the second one so that frames and bars stay unbroken.
    char32_t left = ch;
    char32_t right = U' ';
    if (isIn(kShades, ch)) {
      right = ch;
    } else if (ch == U'▌') {
      left = U'█';
    } else if (ch == U'▐') {
      left = U' ';
      right = U'█';
    } else if (isIn(kRightArmSingle, ch)) {
      right = U'─';
    } else if (isIn(kRightArmDouble, ch)) {
      right = U'═';
    }
    glyphs40_[code] = {glyphFor(left, charset), glyphFor(right, charset)};
  }
}

// A glyph the terminal would draw wider or narrower than one column would
// shift the rest of its row, so the charset gives only those of one column.
TerminalDisplay::Glyph TerminalDisplay::glyphFor(char32_t ch, const LocaleCharset& charset) const {
  if (std::string bytes = charset.encode(ch); !bytes.empty()) return {std::move(bytes)};
  if (const char letter = vt100LineDrawing(ch)) {
    if (const char drawn = caps_.alternateChars[static_cast<unsigned char>(letter)]) {
      return {std::string(1, drawn), true};
    }
  }
  return {std::string(1, terminal_text::asciiGlyph(ch))};
}

void TerminalDisplay::setSize(int columns, int rows) {
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  forget();
}

std::string TerminalDisplay::enter() const {
  return caps_.enterFullScreen + caps_.enableAlternate + caps_.hideCursor + caps_.keypadOn +
         caps_.pasteOn;
}

std::string TerminalDisplay::leave() const {
  std::string out =
      caps_.reset + caps_.leaveAlternate + caps_.showCursor + caps_.keypadOff + caps_.pasteOff;
  out += caps_.leaveFullScreen.empty() ? erasure() : caps_.leaveFullScreen;
  return out;
}

void TerminalDisplay::forget() {
  shownValid_ = false;
  pen_.reset();
  alternate_.reset();
  cursor_.reset();
}

TerminalDisplay::Pen TerminalDisplay::penFor(const Cell& cell) const {
  const int fg = cell.fg & 15;
  const int bg = cell.bg & 7;
  const bool bright = fg >= 8;
  if (caps_.rgbBits > 0) return {directNumbers_[fg], directNumbers_[bg]};
  if (caps_.colours >= 16) return {kDosToAnsi[fg & 7] + (bright ? 8 : 0), kDosToAnsi[bg]};
  if (caps_.colours >= 8) return {kDosToAnsi[fg & 7], kDosToAnsi[bg], bright};
  return {-1, -1, bright, bg != 0};
}

// A blank shows only its background, so it may keep whatever foreground and
// boldness the terminal has set.
void TerminalDisplay::usePen(std::string& out, const Pen& pen, bool blank) {
  if (pen_) {
    if (*pen_ == pen) return;
    if (blank && pen_->bg == pen.bg && pen_->reverse == pen.reverse) return;
  }
  Pen now;
  if (!pen_ || (pen_->bold && !pen.bold) || (pen_->reverse && !pen.reverse)) {
    out += caps_.reset;
    // Most resets (xterm's, the console's) end the alternate set as well.
    if (!caps_.leaveAlternate.empty() &&
        caps_.reset.find(caps_.leaveAlternate) != std::string::npos) {
      alternate_ = false;
    }
  } else {
    now = *pen_;
  }
  if (pen.bold && !now.bold) out += caps_.bold;
  if (pen.reverse && !now.reverse) out += caps_.reverse;
  if (pen.fg >= 0 && pen.fg != now.fg) out += caps_.setForeground(pen.fg);
  if (pen.bg >= 0 && pen.bg != now.bg) out += caps_.setBackground(pen.bg);
  pen_ = pen;
}

void TerminalDisplay::useAlternate(std::string& out, bool on) {
  if (caps_.enterAlternate.empty() || alternate_ == on) return;
  out += on ? caps_.enterAlternate : caps_.leaveAlternate;
  alternate_ = on;
}

void TerminalDisplay::moveTo(std::string& out, int row, int column) {
  if (cursor_ && *cursor_ == std::pair{row, column}) return;
  out += caps_.moveTo(row, column);
  cursor_ = {row, column};
}

void TerminalDisplay::put(std::string& out, int row, int column, const Pen& pen,
                          const Glyph& glyph) {
  if (row >= rows_ || column >= columns_) return;
  // Writing the very last cell would scroll a terminal that wraps at once.
  const bool lastCell = row == rows_ - 1 && column == columns_ - 1;
  if (lastCell && caps_.autoMargin && !caps_.wrapIsDeferred) return;
  moveTo(out, row, column);
  usePen(out, pen, glyph.blank());
  useAlternate(out, glyph.alternate);
  out += glyph.bytes;
  // At the right margin the cursor waits to wrap, somewhere no move can assume.
  if (column == columns_ - 1) {
    cursor_.reset();
  } else {
    cursor_ = {row, column + 1};
  }
}

// Blanks the whole terminal by what its entry has, the cursor left home: its
// clear (or home and ed); else each row erased to its end; else every row
// scrolled away from the last one. Without clear this costs a few bytes a
// row of the terminal, never its width.
std::string TerminalDisplay::erasure() const {
  if (!caps_.clear.empty()) return caps_.clear;
  std::string out;
  if (!caps_.eraseLine.empty()) {
    for (int row = 0; row < rows_; ++row) out += caps_.moveTo(row, 0) + caps_.eraseLine;
  } else if (!caps_.scrollForward.empty()) {
    out += caps_.moveTo(rows_ - 1, 0);
    for (int row = 0; row < rows_; ++row) out += caps_.scrollForward;
  } else {
    return {};
  }
  return out + caps_.moveTo(0, 0);
}

// Clears the terminal to black, the grid's background: outside the grid too
// where erasing fills with the colour set (bce); elsewhere only the cells the
// grid can cover are painted, so that a huge terminal costs no more than one
// of 80x25.
void TerminalDisplay::clearInBlack(std::string& out) {
  const Pen black = penFor(Cell{' ', 7, 0});
  usePen(out, black, true);
  const std::string erased = erasure();
  out += erased;
  cursor_.reset();
  // An erasure of the display's own ends with the cursor moved home.
  if (caps_.clear.empty() && !erased.empty()) cursor_ = {0, 0};
  if (!erased.empty() && caps_.clearsInColour) return;
  for (int row = 0; row < drawnRows(); ++row) {
    for (int column = 0; column < drawnColumns(); ++column) put(out, row, column, black, {" "});
  }
}

void TerminalDisplay::parkCursor(std::string& out) {
  // A cursor that cannot be hidden waits where it sits beside no text.
  if (caps_.hideCursor.empty()) moveTo(out, drawnRows() - 1, drawnColumns() - 1);
}

std::string TerminalDisplay::update(const TextScreen& screen) {
  std::string out;
  const bool everything = !shownValid_ || shown_.columns() != screen.columns();
  if (everything) clearInBlack(out);
  const bool doubled = screen.columns() == 40;
  const int rows = drawnRows();
  // The clear has just made every cell a black blank.
  const Pen black = penFor(Cell{' ', 7, 0});
  const auto showsBlack = [&black](const Pen& pen) {
    return pen.bg == black.bg && pen.reverse == black.reverse;
  };
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= screen.columns(); ++c) {
      const Cell& cell = screen.at(r, c);
      if (!everything && shown_.at(r, c) == cell) continue;
      const Pen pen = penFor(cell);
      if (doubled) {
        const auto& glyph = glyphs40_[cell.code];
        if (everything && glyph[0].blank() && glyph[1].blank() && showsBlack(pen)) continue;
        put(out, r - 1, 2 * (c - 1), pen, glyph[0]);
        put(out, r - 1, 2 * (c - 1) + 1, pen, glyph[1]);
      } else {
        const Glyph& glyph = glyphs80_[cell.code];
        if (everything && glyph.blank() && showsBlack(pen)) continue;
        put(out, r - 1, c - 1, pen, glyph);
      }
    }
  }
  shown_ = screen;
  shownValid_ = true;
  parkCursor(out);
  return out;
}

std::string TerminalDisplay::sizeNotice() {
  std::string out;
  clearInBlack(out);
  const int width = std::max(columns_, 1);
  std::vector<std::string> notice;
  for (const std::string& text :
       {"Aumente a janela do terminal para pelo menos " + std::to_string(kMinColumns) + "x" +
            std::to_string(kMinRows) + ".",
        "Tamanho atual: " + std::to_string(columns_) + "x" + std::to_string(rows_) + "."}) {
    for (std::string& line : wrap(text, width)) notice.push_back(std::move(line));
  }
  const Pen pen = penFor(Cell{' ', 7, 0});
  for (int row = 0; row < rows_ && row < static_cast<int>(notice.size()); ++row) {
    for (int column = 0; column < static_cast<int>(notice[row].size()); ++column) {
      put(out, row, column, pen, {std::string(1, notice[row][column])});
    }
  }
  shownValid_ = false;
  parkCursor(out);
  return out;
}

}  // namespace zarkoven
