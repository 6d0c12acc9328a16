#include "platform/terminal/terminal.h"

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/system/signals.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
// term.h names every terminfo capability as a macro; these two would rewrite
// ordinary member names such as TextScreen::columns().
#undef columns
#undef lines

namespace zarkoven {
namespace {

using keys::extended;

}  // namespace

namespace terminal_text {
namespace {

std::string functionKey(int n) {
  if (n >= 1 && n <= 10) return extended(scan::f1 + n - 1);
  if (n == 11) return extended(scan::f11);
  if (n == 12) return extended(scan::f12);
  return unknownKey;
}

// The final byte of a CSI or SS3 sequence, whatever modifiers came before it:
// the game knows no modified keys, so Shift-Up is still Up.
std::string keyOfFinal(int final) {
  constexpr std::string_view kFinals = "ABCDEFHZ";
  constexpr int kScans[] = {scan::up,     scan::down, scan::right, scan::left,
                            scan::centre, scan::end,  scan::home,  scan::backTab};
  static_assert(std::size(kScans) == kFinals.size());
  if (final >= 'P' && final <= 'S') return functionKey(final - 'P' + 1);
  const std::size_t at = kFinals.find(static_cast<char>(final));
  return at == std::string_view::npos ? unknownKey : extended(kScans[at]);
}

// "ESC [ n ~" keys, numbered as the VT220 numbered them.
std::string keyOfNumber(int n) {
  constexpr int kScans[] = {0,         scan::home,   scan::insert,   scan::del,
                            scan::end, scan::pageUp, scan::pageDown, scan::home,
                            scan::end};
  if (n >= 1 && n <= 8) return extended(kScans[n]);
  if (n >= 11 && n <= 15) return functionKey(n - 10);
  if (n >= 17 && n <= 21) return functionKey(n - 11);
  if (n == 23 || n == 24) return functionKey(n - 12);
  return unknownKey;
}

// The first parameter of a sequence; a run of digits too long for any key
// counts as no key rather than overflowing.
int firstParameter(std::string_view parameters) {
  int n = 0;
  for (const char c : parameters) {
    if (c < '0' || c > '9') break;
    if (n > 1000) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string decodeSs3(const std::function<int()>& nextByte) {
  const int final = nextByte();
  if (final < 0) return unknownKey;  // Alt-O
  if (final == 'M') return keys::enter;
  // The keypad in application mode sends its keys as SS3 sequences too.
  if (final >= 'p' && final <= 'y') return std::string(1, static_cast<char>('0' + final - 'p'));
  if (final >= 'j' && final <= 'o') return std::string(1, "*+,-./"[final - 'j']);
  return keyOfFinal(final);
}

std::string decodeCsi(const std::function<int()>& nextByte) {
  int b = nextByte();
  if (b == '[') {
    // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
    const int final = nextByte();
    return final >= 'A' && final <= 'E' ? functionKey(final - 'A' + 1) : unknownKey;
  }
  std::string parameters;
  while (b >= 0x30 && b <= 0x3F) {
    parameters += static_cast<char>(b);
    b = nextByte();
  }
  while (b >= 0x20 && b <= 0x2F) b = nextByte();
  if (b < 0x40 || b > 0x7E) return unknownKey;
  if (!parameters.empty() && parameters[0] >= '<') return unknownKey;  // private: mouse reports
  if (b == '~') return keyOfNumber(firstParameter(parameters));
  return keyOfFinal(b);
}

// U+00A0 to U+00FF, each by its nearest ASCII character.
constexpr char kLatin1[] =
    " !cL?Y|S\"ca<--r-o+23'uP.,1o>????"
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPs"
    "aaaaaaaceeeeiiiidnooooo/ouuuuypy";
static_assert(sizeof kLatin1 == 96 + 1);

constexpr std::u32string_view kHorizontalLines = U"─━┄┅┈┉╌╍═╴╶╸╺╼╾";
constexpr std::u32string_view kVerticalLines = U"│┃┆┇┊┋╎╏║╵╷╹╻╽╿";

// The other characters that have a likeness, each above its ASCII stand-in.
constexpr std::u32string_view kLikenessOf =
    U"■◘◙►→◄←▲↑▼↓↕↨⌠⌡↔▬⌐–—∙…•☼♥♦♣♠○☺☻∟‼‘’“”ƒφΦ₧αΓπΣστΘΩδε∞∩ⁿ≡≥≤≈√╱╲";
constexpr std::string_view kLikeness =
    "###>><<^^vv||||-----..******ooo+!''\"\"fffPaGpSstOOde8nn=><~v/\\";
static_assert(kLikenessOf.size() == kLikeness.size());

}  // namespace

char asciiGlyph(char32_t ch) {
  if (ch < 0x80) return static_cast<char>(ch);
  if (ch >= 0xA0 && ch <= 0xFF) return kLatin1[ch - 0xA0];
  if (const std::size_t at = kLikenessOf.find(ch); at != std::u32string_view::npos) {
    return kLikeness[at];
  }
  if (kHorizontalLines.find(ch) != std::u32string_view::npos) return '-';
  if (kVerticalLines.find(ch) != std::u32string_view::npos) return '|';
  if (ch >= 0x2500 && ch <= 0x257F) return '+';
  if (ch >= 0x2580 && ch <= 0x259F) return '#';
  return '?';
}

std::string asciiText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) out += asciiGlyph(nextUtf8(utf8, pos));
  return out;
}

std::string decodeEscape(const std::function<int()>& nextByte) {
  const int b = nextByte();
  if (b < 0) return keys::escape;
  if (b == '[') return decodeCsi(nextByte);
  if (b == 'O') return decodeSs3(nextByte);
  return unknownKey;  // Alt with a key
}

}  // namespace terminal_text

namespace {

using terminal_text::asciiGlyph;
using terminal_text::asciiText;
using terminal_text::unknownKey;

// Time allowed between the bytes of one key's escape sequence; a lone Escape
// costs the player this much delay.
constexpr int kEscapeDelayMs = 25;
constexpr int kMinColumns = 80;
constexpr int kMinRows = 23;

// The PC's colour numbers (blue is 1, red 4) in curses' order (red is 1, blue 4).
constexpr short kDosToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool isUtf8Codeset(const char* codeset) {
  return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

// Looks at the locale the environment asks for without setting it, so that the
// check before the terminal is made leaves the program's state alone.
bool environmentIsUtf8() {
  locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
  if (!locale) return false;
  const bool utf8 = isUtf8Codeset(nl_langinfo_l(CODESET, locale));
  freelocale(locale);
  return utf8;
}

// A terminfo string without its padding ("$<5>"), which is for the library's
// output routines and would show as text when written directly.
std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (!value || value == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = value; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// Line glyphs with an arm to the right, by the line that arm is made of.
constexpr std::u32string_view kRightArmSingle = U"─┌└├┬┴┼╓╙╟╥╨╫";
constexpr std::u32string_view kRightArmDouble = U"═╔╚╠╦╩╬╒╘╞╤╧╪";
constexpr std::u32string_view kShades = U"█▀▄░▒▓";

bool isIn(std::u32string_view set, char32_t ch) { return set.find(ch) != set.npos; }

// The termination signals and SIGWINCH, blocked from before the last look at
// the input until the wait begins, so that one arriving in between still
// interrupts the wait instead of being noticed only at the next key.
class BlockedSignals {
 public:
  BlockedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~BlockedSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;
  const sigset_t* previous() const { return &previous_; }

 private:
  sigset_t previous_;
};

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

Deadline deadlineAfter(int timeoutMs) {
  if (timeoutMs < 0) return std::nullopt;
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

// Reads keys with `tryRead` (which must not block) and, while none is there,
// waits in the kernel for standard input until the deadline. Termination
// signals are honoured before every wait and after every interrupted one.
template <class TryRead>
std::optional<std::string> waitForInput(const Deadline& deadline, TryRead tryRead) {
  for (;;) {
    signals::honourPending();
    BlockedSignals blocked;
    if (signals::pending()) continue;
    if (auto key = tryRead()) return key;
    timespec wait{};
    if (deadline) {
      const auto left = *deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return std::nullopt;
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      wait.tv_sec = static_cast<time_t>(ns / 1000000000);
      wait.tv_nsec = static_cast<long>(ns % 1000000000);
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int result = ppoll(&input, 1, deadline ? &wait : nullptr, blocked.previous());
    const bool gone = (result < 0 && errno != EINTR) ||
                      (result > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)));
    // A terminal that has gone away will never send a key: end as on a hangup
    // rather than spin on a descriptor that is always "ready".
    if (gone) raise(SIGHUP);
  }
}

std::optional<std::string> keyOfChar(wint_t ch) {
  if (ch == L'\r' || ch == L'\n') return keys::enter;
  if (ch == 127 || ch == 8) return std::string("\b");
  if (ch == 0) return extended(scan::ctrlAt);
  if (ch < 0x80) return std::string(1, static_cast<char>(ch));
  const int code = unicodeToCp437(static_cast<char32_t>(ch));
  if (code <= 0) return std::nullopt;
  return std::string(1, static_cast<char>(code));
}

std::string keyOfCode(int code) {
  struct Named {
    int code;
    int scan;
  };
  static constexpr Named kKeys[] = {
      {KEY_UP, scan::up},          {KEY_SR, scan::up},        {KEY_DOWN, scan::down},
      {KEY_SF, scan::down},        {KEY_LEFT, scan::left},    {KEY_SLEFT, scan::left},
      {KEY_RIGHT, scan::right},    {KEY_SRIGHT, scan::right}, {KEY_HOME, scan::home},
      {KEY_SHOME, scan::home},     {KEY_A1, scan::home},      {KEY_FIND, scan::home},
      {KEY_END, scan::end},        {KEY_SEND, scan::end},     {KEY_C1, scan::end},
      {KEY_SELECT, scan::end},     {KEY_PPAGE, scan::pageUp}, {KEY_A3, scan::pageUp},
      {KEY_NPAGE, scan::pageDown}, {KEY_C3, scan::pageDown},  {KEY_B2, scan::centre},
      {KEY_IC, scan::insert},      {KEY_DC, scan::del},       {KEY_BTAB, scan::backTab},
      {KEY_F(11), scan::f11},      {KEY_F(12), scan::f12}};
  if (code == KEY_ENTER) return keys::enter;
  if (code == KEY_BACKSPACE) return "\b";
  if (code >= KEY_F(1) && code <= KEY_F(10)) return extended(scan::f1 + code - KEY_F(1));
  for (const Named& key : kKeys) {
    if (key.code == code) return extended(key.scan);
  }
  // Keys with modifiers (Ctrl-Up is "kUP5") get their codes from the terminal
  // description at run time, so only their names tell them apart.
  if (const char* name = keyname(code)) {
    static constexpr std::pair<std::string_view, int> kPrefixes[] = {
        {"kUP", scan::up},      {"kDN", scan::down},      {"kLFT", scan::left},
        {"kRIT", scan::right},  {"kHOM", scan::home},     {"kEND", scan::end},
        {"kPRV", scan::pageUp}, {"kNXT", scan::pageDown}, {"kIC", scan::insert},
        {"kDC", scan::del}};
    for (const auto& [prefix, scan] : kPrefixes) {
      if (std::string_view(name).starts_with(prefix)) return extended(scan);
    }
  }
  return unknownKey;
}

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

std::string Terminal::checkUsable() {
  const auto say = [](const std::string& message) {
    return environmentIsUtf8() ? message : asciiText(message);
  };
  if (!isatty(STDIN_FILENO)) {
    return say("a entrada padrão não é um terminal; rode o jogo num terminal.");
  }
  if (!isatty(STDOUT_FILENO)) {
    return say("a saída padrão não é um terminal; rode o jogo num terminal.");
  }
  const char* term = std::getenv("TERM");
  if (!term || !*term) {
    return say("a variável TERM não está definida; não se sabe que terminal é este.");
  }
  const std::string name(term);
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    if (error == -1) return say("a base de dados terminfo não foi encontrada.");
    if (error == 1) {
      return say("o terminal TERM=" + name + " é de impressão e não serve para o jogo.");
    }
    return say("o terminal TERM=" + name + " não é conhecido (falta a descrição terminfo).");
  }
  const bool canMove = !capability("cup").empty();
  del_curterm(cur_term);
  if (!canMove) return say("o terminal TERM=" + name + " não sabe posicionar o cursor.");
  return {};
}

// The game's clock tells the time of day in single precision, too coarse for
// the milliseconds of an escape sequence; the waits here keep to the monotonic
// clock of the kernel's own timeouts.
Terminal::Terminal() {
  std::setlocale(LC_ALL, "");
  utf8_ = isUtf8Codeset(nl_langinfo(CODESET));
  haveOriginal_ = tcgetattr(STDIN_FILENO, &original_) == 0;

  // A glyph the terminal would draw wider or narrower than one column would
  // shift the rest of its row, so those get their ASCII likeness too.
  const auto shown = [this](char32_t ch) -> wchar_t {
    if (utf8_ && wcwidth(static_cast<wchar_t>(ch)) == 1) return static_cast<wchar_t>(ch);
    return static_cast<wchar_t>(static_cast<unsigned char>(asciiGlyph(ch)));
  };
  for (int code = 0; code < 256; ++code) {
    const char32_t ch = cp437ToUnicode(static_cast<std::uint8_t>(code));
    glyphs80_[code] = {shown(ch), L' '};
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
    glyphs40_[code] = {shown(left), shown(right)};
  }

  signals::installTerminationHandlers();
  signals::installCrashHandlers();
  signals::setCleanup([this] { finish(TextScreen{}); });
  signals::setCrashRestore(haveOriginal_ ? &original_ : nullptr, {});
}

Terminal::~Terminal() {
  finish(TextScreen{});
  signals::setCleanup(nullptr);
}

std::string Terminal::forLocale(std::string_view utf8) const {
  return utf8_ ? std::string(utf8) : asciiText(utf8);
}

void Terminal::printLine(std::string_view utf8) {
  // In full-screen mode a line would scroll the game's grid away.
  if (phase_ == Phase::FullScreen) return;
  const std::string line = forLocale(utf8) + '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void Terminal::enterFullScreen() {
  std::fflush(stdout);
  screen_ = newterm(nullptr, stdout, stdin);
  if (!screen_) {
    const std::string problem = forLocale("não foi possível abrir o terminal em tela cheia.");
    std::fprintf(stderr, "zarkoven: %s\n", problem.c_str());
    std::exit(1);
  }
  phase_ = Phase::FullScreen;
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  leaveok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  // Otherwise a key pressed during an update would cut it short, and a screen
  // that is then left to wait for the next key would stay half drawn.
  typeahead(-1);
  set_escdelay(kEscapeDelayMs);
  curs_set(0);
  if (has_colors()) {
    start_color();
    colours_ = true;
    brightColours_ = COLORS >= 16;
  }
  // What lies outside the grid is black like the console it stands for, not
  // the terminal's own background.
  cchar_t blank;
  setcchar(&blank, L" ", A_NORMAL, colours_ ? pairFor(COLOR_WHITE, COLOR_BLACK) : 0, nullptr);
  wbkgrndset(stdscr, &blank);

  std::string restore =
      capability("sgr0") + capability("cnorm") + capability("rmkx") + capability("rmcup");
  if (capability("rmcup").empty()) restore += capability("clear");
  signals::setCrashRestore(haveOriginal_ ? &original_ : nullptr, restore);
}

bool Terminal::tooSmall() const { return COLS < kMinColumns || LINES < kMinRows; }

short Terminal::pairFor(int fg, int bg) {
  short& pair = pairs_[fg][bg];
  if (pair != 0) return pair;
  if (nextPair_ < COLOR_PAIRS && nextPair_ < SHRT_MAX &&
      init_pair(nextPair_, static_cast<short>(fg), static_cast<short>(bg)) == OK) {
    pair = nextPair_++;
    return pair;
  }
  // Out of pairs: keep at least the background right.
  if (pairs_[COLOR_WHITE][bg] != 0) return pairs_[COLOR_WHITE][bg];
  return pairs_[COLOR_WHITE][COLOR_BLACK];
}

void Terminal::drawCell(int y, int x, Cell cell, wchar_t glyph) {
  const int fg = cell.fg & 15;
  const int bg = cell.bg & 7;
  attr_t attributes = A_NORMAL;
  short pair = 0;
  if (colours_) {
    int foreground = kDosToCurses[fg & 7];
    if (fg >= 8) {
      if (brightColours_) {
        foreground += 8;
      } else {
        attributes |= A_BOLD;
      }
    }
    pair = pairFor(foreground, kDosToCurses[bg]);
  } else {
    if (fg >= 8) attributes |= A_BOLD;
    if (bg != 0) attributes |= A_REVERSE;
  }
  const wchar_t text[2] = {glyph, L'\0'};
  cchar_t shown;
  setcchar(&shown, text, attributes, pair, nullptr);
  mvwadd_wchnstr(stdscr, y, x, &shown, 1);
}

void Terminal::paint(const TextScreen& screen, bool everything) {
  const int rows = std::min(TextScreen::kRows, LINES);
  const bool doubled = screen.columns() == 40;
  const auto& glyphs = doubled ? glyphs40_ : glyphs80_;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= screen.columns(); ++c) {
      const Cell& cell = screen.at(r, c);
      if (!everything && shown_.at(r, c) == cell) continue;
      const Glyph& glyph = glyphs[cell.code];
      if (doubled) {
        drawCell(r - 1, 2 * (c - 1), cell, glyph.left);
        drawCell(r - 1, 2 * (c - 1) + 1, cell, glyph.right);
      } else {
        drawCell(r - 1, c - 1, cell, glyph.left);
      }
    }
  }
  shown_ = screen;
  shownValid_ = true;
}

void Terminal::present(const TextScreen& screen) {
  if (phase_ == Phase::Finished) return;
  if (phase_ == Phase::Banner) enterFullScreen();
  last_ = screen;
  if (tooSmall()) {
    if (!noticeShown_) showSizeNotice();
    return;
  }
  if (noticeShown_ || !shownValid_ || shown_.columns() != screen.columns()) {
    repaintAll();
    return;
  }
  paint(screen, false);
  wnoutrefresh(stdscr);
  doupdate();
}

void Terminal::showSizeNotice() {
  werase(stdscr);
  std::vector<std::string> notice;
  const int width = std::max(COLS, 1);
  for (const std::string& text :
       {"Aumente a janela do terminal para pelo menos " + std::to_string(kMinColumns) + "x" +
            std::to_string(kMinRows) + ".",
        "Tamanho atual: " + std::to_string(COLS) + "x" + std::to_string(LINES) + "."}) {
    for (std::string& line : wrap(text, width)) notice.push_back(std::move(line));
  }
  const int pair = colours_ ? pairFor(COLOR_WHITE, COLOR_BLACK) : 0;
  for (int y = 0; y < LINES && y < static_cast<int>(notice.size()); ++y) {
    wattr_set(stdscr, A_NORMAL, static_cast<short>(pair), nullptr);
    mvwaddnstr(stdscr, y, 0, notice[y].c_str(), COLS);
  }
  clearok(curscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
  noticeShown_ = true;
  shownValid_ = false;
}

// After a resize or a switch of mode nothing on the terminal can be trusted, so
// the whole grid is written again and the terminal cleared first.
void Terminal::repaintAll() {
  if (phase_ != Phase::FullScreen) return;
  if (tooSmall()) {
    showSizeNotice();
    return;
  }
  noticeShown_ = false;
  werase(stdscr);
  paint(last_, true);
  clearok(curscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

std::string Terminal::readKey() {
  if (!queue_.empty()) {
    std::string key = std::move(queue_.front());
    queue_.pop_front();
    return key;
  }
  for (;;) {
    if (auto key = nextKey(-1)) return *key;
  }
}

bool Terminal::waitForKey(double seconds) {
  if (!queue_.empty()) return true;
  // Beyond a day the wait is as good as forever, and the milliseconds still fit.
  const double ms = seconds > 0 ? std::min(seconds, 86400.0) * 1000.0 : 0.0;
  auto key = nextKey(static_cast<int>(std::ceil(ms)));
  if (!key) return false;
  queue_.push_back(std::move(*key));
  return true;
}

void Terminal::flush() {
  queue_.clear();
  if (phase_ == Phase::FullScreen) {
    flushinp();
  } else {
    tcflush(STDIN_FILENO, TCIFLUSH);
  }
}

std::optional<std::string> Terminal::nextKey(int timeoutMs) {
  return phase_ == Phase::FullScreen ? nextCursesKey(timeoutMs) : nextTtyKey(timeoutMs);
}

std::optional<std::string> Terminal::nextCursesKey(int timeoutMs) {
  return waitForInput(deadlineAfter(timeoutMs), [this] { return cursesKeyNow(); });
}

std::optional<std::string> Terminal::cursesKeyNow() {
  for (;;) {
    nodelay(stdscr, TRUE);
    wint_t ch = 0;
    const int kind = wget_wch(stdscr, &ch);
    if (kind == ERR) return std::nullopt;
    std::optional<std::string> key;
    if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
      repaintAll();
    } else if (kind == KEY_CODE_YES) {
      key = keyOfCode(static_cast<int>(ch));
    } else if (ch == 0x1b) {
      key = cursesEscape();
    } else {
      key = keyOfChar(ch);
    }
    // A key pressed while the grid is hidden would act on a screen the player
    // cannot see.
    if (key && !noticeShown_) return key;
  }
}

// curses hands over a sequence it does not know byte by byte after the ESC;
// those bytes are already waiting, so only the ones after the first may need
// time to arrive.
std::string Terminal::cursesEscape() {
  bool first = true;
  return terminal_text::decodeEscape([&first]() -> int {
    wtimeout(stdscr, first ? 0 : kEscapeDelayMs);
    first = false;
    wint_t next = 0;
    const int got = wget_wch(stdscr, &next);
    if (got == ERR) return -1;
    if (got == KEY_CODE_YES) {
      ungetch(static_cast<int>(next));
      return -1;
    }
    if (next > 0xFF) {
      unget_wch(static_cast<wchar_t>(next));
      return -1;
    }
    return static_cast<int>(next);
  });
}

std::optional<std::string> Terminal::nextTtyKey(int timeoutMs) {
  // Without line mode and echo for the one key only: the banner stays an
  // ordinary terminal, and Ctrl-C still raises SIGINT.
  termios saved{};
  bool changed = false;
  if (tcgetattr(STDIN_FILENO, &saved) == 0) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    changed = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  auto key = waitForInput(deadlineAfter(timeoutMs), [this] { return ttyKeyNow(); });
  if (changed) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return key;
}

// The next byte of standard input within the time, -1 when none came; a
// terminal that has gone is reported as a hangup.
int Terminal::ttyByte(int timeoutMs) {
  const Deadline deadline = deadlineAfter(timeoutMs);
  for (;;) {
    int left = -1;
    if (deadline) {
      left = static_cast<int>(std::max<long long>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(*deadline -
                                                                   std::chrono::steady_clock::now())
                 .count()));
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return -1;
    unsigned char byte = 0;
    const ssize_t n = ready > 0 ? read(STDIN_FILENO, &byte, 1) : -1;
    if (n == 1) return byte;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    raise(SIGHUP);
    return -1;
  }
}

std::optional<std::string> Terminal::ttyKeyNow() {
  const int first = ttyByte(0);
  if (first < 0) return std::nullopt;
  if (first == 0x1b) return terminal_text::decodeEscape([this] { return ttyByte(kEscapeDelayMs); });
  if (first < 0x80) return keyOfChar(static_cast<wint_t>(first));
  // A character of several bytes, in whatever encoding the locale has.
  std::mbstate_t state{};
  char byte = static_cast<char>(first);
  for (;;) {
    wchar_t ch = 0;
    const std::size_t used = std::mbrtowc(&ch, &byte, 1, &state);
    if (used == static_cast<std::size_t>(-1)) return std::nullopt;
    if (used != static_cast<std::size_t>(-2)) return keyOfChar(static_cast<wint_t>(ch));
    const int next = ttyByte(kEscapeDelayMs);
    if (next < 0) return std::nullopt;
    byte = static_cast<char>(next);
  }
}

void Terminal::finish(const TextScreen& last) {
  if (phase_ == Phase::Finished) return;
  if (phase_ == Phase::FullScreen) {
    endwin();
    std::string out = capability("sgr0") + capability("clear");
    delscreen(screen_);
    screen_ = nullptr;
    out += forLocale(last.toText());
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }
  if (haveOriginal_) tcsetattr(STDIN_FILENO, TCSANOW, &original_);
  signals::setCrashRestore(nullptr, {});
  phase_ = Phase::Finished;
}

}  // namespace zarkoven
