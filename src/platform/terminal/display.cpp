// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/display.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/palette.h"
#include "platform/terminal/ascii_glyphs.h"
#include "platform/terminal/charset.h"

namespace zarkoven {
namespace {

// The menus' cursor glyph, ►, in code page 437.
constexpr std::uint8_t kCursorGlyph = 16;

// The shortest of the moves offered, an empty one counting as none.
class Shortest {
 public:
  void offer(std::string move) {
    if (!move.empty() && (!best_ || move.size() < best_->size())) best_ = std::move(move);
  }
  std::optional<std::string> take() { return std::move(best_); }

 private:
  std::optional<std::string> best_;
};

// A repeated step is offered however long it is: the choice weighs it.
constexpr std::size_t kAnyLength = std::numeric_limits<std::size_t>::max();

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

// The most cells written again to pass over them.
constexpr int kLongestRewrite = 16;

// A move is bytes that the terminal takes as a command: they begin with a
// control character. An entry that moves right by writing a space (or any
// text) would overwrite the cell it passes.
bool isCommand(std::string_view bytes) {
  if (bytes.empty()) return false;
  const auto first = static_cast<unsigned char>(bytes.front());
  return first < 0x20 || first == 0x7F || (first >= 0x80 && first < 0xA0);
}

}  // namespace

TerminalDisplay::TerminalDisplay(TerminalCapabilities capabilities, bool utf8,
                                 LineOutput lineOutput)
    : TerminalDisplay(std::move(capabilities),
                      utf8 ? LocaleCharset::current() : LocaleCharset::ascii(), lineOutput) {}

TerminalDisplay::TerminalDisplay(TerminalCapabilities capabilities, const LocaleCharset& charset,
                                 LineOutput lineOutput)
    : caps_(std::move(capabilities)), lineOutput_(lineOutput) {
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
  moves_.carriageReturn = safe(caps_.carriageReturn);
  moves_.down = safe(caps_.cursorDown);
  // Sent as CR LF, a line feed goes to the next line's first column.
  moves_.newline = caps_.cursorDown == "\n" && lineOutput.known && lineOutput.lineFeedReturns;
  moves_.up = safe(caps_.cursorUp);
  moves_.right = safe(caps_.cursorRight);
  moves_.left = safe(caps_.cursorLeft);
  // The formats are looked at once filled in, since a number may be sent as
  // a byte (%c).
  moves_.formats = {caps_.cursorDownBy, caps_.cursorUpBy,     caps_.cursorRightBy,
                    caps_.cursorLeftBy, caps_.cursorToColumn, caps_.cursorToRow};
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

std::string TerminalDisplay::enterScreen() const {
  return caps_.enterFullScreen + caps_.enableAlternate + caps_.hideCursor;
}

std::string TerminalDisplay::keysOn() const { return caps_.keypadOn + caps_.pasteOn; }

std::string TerminalDisplay::leave() const {
  std::string out =
      caps_.reset + caps_.leaveAlternate + caps_.showCursor + caps_.keypadOff + caps_.pasteOff;
  out += caps_.leaveFullScreen.empty() ? erasure() : caps_.leaveFullScreen;
  return out;
}

void TerminalDisplay::forget() {
  shownValid_ = false;
  state_ = {};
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

// A blank shows only its background, so it keeps whatever foreground and
// boldness the terminal has set, and sets none of its own.
void TerminalDisplay::usePen(std::string& out, const Pen& pen, bool blank) {
  std::optional<Pen>& current = state_.pen;
  if (current) {
    if (*current == pen) return;
    if (blank && current->bg == pen.bg && current->reverse == pen.reverse) return;
  }
  Pen wanted = pen;
  if (blank) {
    wanted.fg = current ? current->fg : -1;
    wanted.bold = current && current->bold;
  }
  Pen now;
  if (!current || (current->bold && !wanted.bold) || (current->reverse && !wanted.reverse)) {
    out += caps_.reset;
    // Most resets (xterm's, the console's) end the alternate set as well.
    if (!caps_.leaveAlternate.empty() &&
        caps_.reset.find(caps_.leaveAlternate) != std::string::npos) {
      state_.alternate = false;
    }
    if (blank) wanted.fg = -1;
  } else {
    now = *current;
  }
  if (wanted.bold && !now.bold) out += caps_.bold;
  if (wanted.reverse && !now.reverse) out += caps_.reverse;
  if (wanted.fg >= 0 && wanted.fg != now.fg) out += caps_.setForeground(wanted.fg);
  if (wanted.bg >= 0 && wanted.bg != now.bg) out += caps_.setBackground(wanted.bg);
  current = wanted;
}

void TerminalDisplay::useAlternate(std::string& out, bool on) {
  if (caps_.enterAlternate.empty() || state_.alternate == on) return;
  out += on ? caps_.enterAlternate : caps_.leaveAlternate;
  state_.alternate = on;
}

bool TerminalDisplay::alternateIs(bool on) const {
  if (caps_.enterAlternate.empty()) return !on;
  return state_.alternate == on;
}

// Two looks are the same where the eye sees no difference: a blank in any
// foreground is its background.
bool TerminalDisplay::sameLook(const Look& a, const Look& b) {
  if (!a.glyph || !b.glyph) return false;
  if (a.glyph != b.glyph &&
      (a.glyph->bytes != b.glyph->bytes || a.glyph->alternate != b.glyph->alternate)) {
    return false;
  }
  if (a.glyph->blank()) return a.pen.bg == b.pen.bg && a.pen.reverse == b.pen.reverse;
  return a.pen == b.pen;
}

// A cell can be written again as it stands, to pass over it, only with the
// pen and the character set it was drawn with.
bool TerminalDisplay::writesAsShown(const Look& look) const {
  if (!look.glyph || !state_.pen || !alternateIs(look.glyph->alternate)) return false;
  return sameLook(look, Look{look.glyph, *state_.pen});
}

// A move as it reaches the terminal, or empty where it would not move as its
// entry says: a line feed that the kernel sends as CR LF also returns the
// carriage; a carriage return that it turns into a line feed, or drops where
// it believes the cursor to be in the first column already, is none. Where
// the flags are not known, neither byte is used to move.
std::string TerminalDisplay::safe(std::string move) const {
  const bool lineFeed = move.find('\n') != std::string::npos;
  const bool carriageReturn = move.find('\r') != std::string::npos;
  if (!isCommand(move)) return {};
  if (lineFeed && !(lineOutput_.known && !lineOutput_.lineFeedReturns)) return {};
  if (carriageReturn && !(lineOutput_.known && lineOutput_.carriageReturnKept)) return {};
  return move;
}

const std::string& TerminalDisplay::filled(Format format, int number) const {
  const auto [found, added] = filled_.try_emplace(format * (TextScreen::kMaxColumns + 1) + number);
  if (added) found->second = safe(caps_.filledIn(moves_.formats[format], number));
  return found->second;
}

const std::string& TerminalDisplay::cursorTo(int row, int column) const {
  const auto [found, added] = cursorTo_.try_emplace(cellOf(row, column));
  if (added) found->second = caps_.moveTo(row, column);
  return found->second;
}

// A one-step move so many times, where that is shorter than `shorterThan`.
std::string TerminalDisplay::repeated(const std::string& step, int times,
                                      std::size_t shorterThan) const {
  if (step.empty() || step.size() * static_cast<std::size_t>(times) >= shorterThan) return {};
  std::string out;
  for (int i = 0; i < times; ++i) out += step;
  return out;
}

// The cells of the row from `from` up to `to` written again, where every one
// of them already shows what it is to show and can be written with the pen
// and the character set the terminal has; empty where one cannot.
std::string TerminalDisplay::rewritten(int row, int from, int to, const Cells& pending) const {
  std::string out;
  for (int column = from; column < to; ++column) {
    const int cell = cellOf(row, column);
    if (pending.test(cell) || !writesAsShown(wanted_[cell])) return {};
    out += wanted_[cell].glyph->bytes;
  }
  return out;
}

// The shortest way along the cursor's row from one column to another.
std::optional<std::string> TerminalDisplay::alongRow(int row, int from, int to,
                                                     const Cells& pending) const {
  if (from == to) return std::string();
  Shortest best;
  if (to > from) {
    best.offer(repeated(moves_.right, to - from, kAnyLength));
    best.offer(filled(RightBy, to - from));
    // More cells than that take more bytes than any cup.
    if (to - from <= kLongestRewrite) best.offer(rewritten(row, from, to, pending));
  } else {
    best.offer(repeated(moves_.left, from - to, kAnyLength));
    best.offer(filled(LeftBy, from - to));
    if (!moves_.carriageReturn.empty()) {
      if (const auto rest = alongRow(row, 0, to, pending))
        best.offer(moves_.carriageReturn + *rest);
    }
  }
  best.offer(filled(ToColumn, to));
  return best.take();
}

// The shortest way along the cursor's column from one row to another.
std::optional<std::string> TerminalDisplay::alongColumn(int from, int to) const {
  if (from == to) return std::string();
  Shortest best;
  if (to > from) {
    best.offer(repeated(moves_.down, to - from, kAnyLength));
    best.offer(filled(DownBy, to - from));
  } else {
    best.offer(repeated(moves_.up, from - to, kAnyLength));
    best.offer(filled(UpBy, from - to));
  }
  best.offer(filled(ToRow, to));
  return best.take();
}

// From where the cursor is, the shortest of cup and the relative moves the
// entry has, as curses chooses: along the column and then along the row, or
// by line feeds to the first column and along the row from there. Where the
// cursor's place is not known, only cup.
std::string TerminalDisplay::cheapestMove(int row, int column, const Cells& pending) const {
  std::string best = cursorTo(row, column);
  if (!state_.cursor) return best;
  const auto [fromRow, fromColumn] = *state_.cursor;
  const auto consider = [&best](const std::optional<std::string>& first,
                                const std::optional<std::string>& second) {
    if (first && second && first->size() + second->size() < best.size()) best = *first + *second;
  };
  consider(alongColumn(fromRow, row), alongRow(row, fromColumn, column, pending));
  // The rows below are never the last one from which a line feed scrolls;
  // each line feed reaches the terminal as two bytes.
  if (moves_.newline && row > fromRow) {
    const std::string lineFeeds(row - fromRow, '\n');
    const auto along = alongRow(row, 0, column, pending);
    if (along && 2 * lineFeeds.size() + along->size() < best.size()) best = lineFeeds + *along;
  }
  return best;
}

void TerminalDisplay::moveTo(std::string& out, int row, int column, const Cells& pending) {
  if (state_.cursor && *state_.cursor == std::pair{row, column}) return;
  out += cheapestMove(row, column, pending);
  state_.cursor = {row, column};
}

void TerminalDisplay::put(std::string& out, int row, int column, Cells& pending) {
  const int cell = cellOf(row, column);
  const Look& look = wanted_[cell];
  moveTo(out, row, column, pending);
  usePen(out, look.pen, look.glyph->blank());
  useAlternate(out, look.glyph->alternate);
  out += look.glyph->bytes;
  pending.reset(cell);
  // At the right margin the cursor waits to wrap, somewhere no move can assume.
  if (column == columns_ - 1) {
    state_.cursor.reset();
  } else {
    state_.cursor = {row, column + 1};
  }
}

// The pending cells in the order of the rows, those of `last` at the end, and
// then the cursor to the focus.
std::string TerminalDisplay::drawInOrder(Cells pending, int rows, int columns, Span last,
                                         std::optional<std::pair<int, int>> focus) {
  std::string out;
  for (int row = 0; row < rows && pending.any(); ++row) {
    for (int column = 0; column < columns; ++column) {
      if (pending.test(cellOf(row, column)) && !last.holds(row, column)) {
        put(out, row, column, pending);
      }
    }
  }
  for (int column = last.from; column < last.to; ++column) {
    if (pending.test(cellOf(last.row, column))) put(out, last.row, column, pending);
  }
  if (focus) {
    moveTo(out, focus->first, focus->second, pending);
  } else {
    parkCursor(out, pending);
  }
  return out;
}

// The bytes that bring the terminal from shown_ to wanted_ over the rows and
// columns given, where only the candidates can differ (the other cells were
// drawn as they are). The cells are drawn in the order of the rows, or with
// the changed cells about the focus last where that is shorter: the cursor
// goes back to the focus, and a menu's move changes little else.
std::string TerminalDisplay::draw(int rows, int columns, const Cells& candidates,
                                  std::optional<std::pair<int, int>> focus) {
  Cells changed;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int cell = cellOf(row, column);
      if (!candidates.test(cell) || sameLook(shown_[cell], wanted_[cell])) continue;
      // Writing the very last cell would scroll a terminal that wraps at once.
      const bool lastCell = row == rows_ - 1 && column == columns_ - 1;
      if (!(lastCell && caps_.autoMargin && !caps_.wrapIsDeferred)) changed.set(cell);
    }
  }
  if (focus && (focus->first >= rows || focus->second >= columns)) focus.reset();
  const State start = state_;
  std::string out = drawInOrder(changed, rows, columns, {}, focus);
  if (focus && changed.test(cellOf(focus->first, focus->second))) {
    Span last{focus->first, focus->second, focus->second + 1};
    while (last.from > 0 && changed.test(cellOf(last.row, last.from - 1))) --last.from;
    while (last.to < columns && changed.test(cellOf(last.row, last.to))) ++last.to;
    const State inRowOrder = state_;
    state_ = start;
    std::string focusLast = drawInOrder(changed, rows, columns, last, focus);
    if (focusLast.size() < out.size()) {
      out = std::move(focusLast);
    } else {
      state_ = inRowOrder;
    }
  }
  for (int cell = 0; cell < kCells; ++cell) {
    if (changed.test(cell)) shown_[cell] = wanted_[cell];
  }
  return out;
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
// where erasing fills with the colour set (bce). Elsewhere the erased cells
// show the terminal's own colour, and the grid's black blanks are drawn over
// them with the rest of the frame, so that a huge terminal costs no more than
// one of 80x25.
void TerminalDisplay::clearInBlack(std::string& out) {
  usePen(out, penFor(Cell{' ', 7, 0}), true);
  const std::string erased = erasure();
  out += erased;
  // Every erasure ends with the cursor home, clear as terminfo defines it too.
  state_.cursor.reset();
  Look shown;
  if (!erased.empty()) {
    state_.cursor = {0, 0};
    shown = {&blank_, caps_.clearsInColour ? *state_.pen : Pen{}};
  }
  shown_.fill(shown);
}

void TerminalDisplay::parkCursor(std::string& out, const Cells& pending) {
  // A cursor that cannot be hidden waits where it sits beside no text.
  if (caps_.hideCursor.empty()) moveTo(out, drawnRows() - 1, drawnColumns() - 1, pending);
}

std::string TerminalDisplay::update(const TextScreen& screen) {
  std::string out;
  const bool everything = !shownValid_ || drawn_.columns() != screen.columns();
  if (everything) clearInBlack(out);
  const bool doubled = screen.columns() == 40;
  const int rows = drawnRows();
  const int columns = doubled ? 2 * screen.columns() : std::min(screen.columns(), drawnColumns());
  Cells candidates;
  for (int row = 0; row < rows; ++row) {
    for (int c = 0; c < screen.columns(); ++c) {
      const Cell& cell = screen.at(row + 1, c + 1);
      if (!everything && drawn_.at(row + 1, c + 1) == cell) continue;
      const Pen pen = penFor(cell);
      if (doubled) {
        wanted_[cellOf(row, 2 * c)] = {&glyphs40_[cell.code][0], pen};
        wanted_[cellOf(row, 2 * c + 1)] = {&glyphs40_[cell.code][1], pen};
        candidates.set(cellOf(row, 2 * c));
        candidates.set(cellOf(row, 2 * c + 1));
      } else if (c < columns) {
        wanted_[cellOf(row, c)] = {&glyphs80_[cell.code], pen};
        candidates.set(cellOf(row, c));
      }
    }
  }
  // A focus whose cursor glyph has been drawn over (the battle's commands
  // erased for the turn) belongs to no menu shown any more.
  std::optional<std::pair<int, int>> focus;
  if (const auto& at = screen.focus(); at && screen.at(at->row, at->column).code == kCursorGlyph) {
    focus = {at->row - 1, (at->column - 1) * (doubled ? 2 : 1)};
  }
  out += draw(rows, columns, candidates, focus);
  shownValid_ = true;
  drawn_ = screen;
  return out;
}

std::string TerminalDisplay::sizeNotice() {
  std::string out;
  clearInBlack(out);
  const int rows = drawnRows();
  const int columns = drawnColumns();
  std::vector<std::string> notice;
  for (const std::string& text :
       {"Aumente a janela do terminal para pelo menos " + std::to_string(kMinColumns) + "x" +
            std::to_string(kMinRows) + ".",
        "Tamanho atual: " + std::to_string(columns_) + "x" + std::to_string(rows_) + "."}) {
    for (std::string& line : wrap(text, std::max(columns, 1))) notice.push_back(std::move(line));
  }
  const Pen pen = penFor(Cell{' ', 7, 0});
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const bool text =
          row < static_cast<int>(notice.size()) && column < static_cast<int>(notice[row].size());
      const auto code = static_cast<unsigned char>(text ? notice[row][column] : ' ');
      wanted_[cellOf(row, column)] = {&glyphs80_[code], pen};
    }
  }
  out += draw(rows, columns, Cells().set(), std::nullopt);
  shownValid_ = false;
  return out;
}

}  // namespace zarkoven
