#pragma once

#include <termios.h>

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

// Kept opaque so that curses' many macros stay inside terminal.cpp.
struct screen;

namespace zarkoven {

// The real console: the start-up banner as ordinary lines on the terminal,
// then the game's grid in full-screen mode through ncursesw, and the keyboard
// decoded into the game's key strings in both phases.
class Terminal : public Display, public Keyboard {
 public:
  // Empty when standard input and output are terminals and TERM names a
  // terminal that can position the cursor; otherwise one line for standard
  // error saying what is wrong. Writes nothing to the terminal.
  static std::string checkUsable();

  // Does not enter full-screen mode yet: the banner comes first.
  Terminal();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void printLine(std::string_view utf8) override;
  void present(const TextScreen& screen) override;

  std::string readKey() override;
  bool waitForKey(double seconds) override;
  void flush() override;

  // Ends the program's use of the terminal. After full-screen mode the terminal
  // is cleared in its default colours and the rows of `last` that hold text are
  // printed as ordinary lines, so a closing message stays readable; without it
  // the terminal is left as it was found, banner included.
  void finish(const TextScreen& last);

 private:
  enum class Phase { Banner, FullScreen, Finished };
  struct Glyph {
    wchar_t left = L' ';
    wchar_t right = L' ';  // the second terminal column of a 40-column cell
  };

  // The text as this terminal can show it: itself, or its ASCII likeness when
  // the locale is not UTF-8.
  std::string forLocale(std::string_view utf8) const;
  void enterFullScreen();
  void paint(const TextScreen& screen, bool everything);
  void drawCell(int y, int x, Cell cell, wchar_t glyph);
  void showSizeNotice();
  void repaintAll();
  bool tooSmall() const;
  short pairFor(int fg, int bg);

  std::optional<std::string> nextKey(int timeoutMs);
  std::optional<std::string> nextCursesKey(int timeoutMs);
  std::optional<std::string> nextTtyKey(int timeoutMs);
  std::optional<std::string> cursesKeyNow();
  std::string cursesEscape();
  std::optional<std::string> ttyKeyNow();
  int ttyByte(int timeoutMs);

  Phase phase_ = Phase::Banner;
  bool utf8_ = false;
  bool haveOriginal_ = false;
  termios original_{};
  ::screen* screen_ = nullptr;
  bool colours_ = false;
  bool brightColours_ = false;
  std::array<std::array<short, 8>, 16> pairs_{};
  short nextPair_ = 1;
  std::array<Glyph, 256> glyphs80_{};
  std::array<Glyph, 256> glyphs40_{};
  std::deque<std::string> queue_;
  TextScreen last_;
  TextScreen shown_;
  bool shownValid_ = false;
  bool noticeShown_ = false;
};

// The pure parts of the terminal, apart so that they can be tested without one.
namespace terminal_text {

// A close ASCII character for a Unicode character, for terminals whose locale
// is not UTF-8: box drawing becomes + - |, blocks #, accented letters their
// base letter, anything without a likeness '?'.
char asciiGlyph(char32_t ch);
// A UTF-8 text with every character replaced by its asciiGlyph().
std::string asciiText(std::string_view utf8);
// The key string of what follows an ESC byte; `nextByte` yields the next byte
// of the input or -1 when none arrives in time. A lone ESC is Escape; a whole
// CSI or SS3 sequence is consumed and becomes an extended key, one the game
// does not know becoming unknownKey.
std::string decodeEscape(const std::function<int()>& nextByte);
// An extended key no game key matches, for key combinations that have no PC
// scan code of their own here.
inline const std::string unknownKey("\0\0", 2);

}  // namespace terminal_text

}  // namespace zarkoven
