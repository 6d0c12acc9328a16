#include "platform/terminal/terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace zarkoven {
namespace {

using terminal_text::asciiGlyph;
using terminal_text::asciiText;
using terminal_text::decodeEscape;
using terminal_text::unknownKey;

std::string extendedKey(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

const std::string kHome = extendedKey(0x47);
const std::string kEnd = extendedKey(0x4F);
const std::string kPageUp = extendedKey(0x49);
const std::string kPageDown = extendedKey(0x51);
const std::string kInsert = extendedKey(0x52);
const std::string kDelete = extendedKey(0x53);
const std::string kBackTab = extendedKey(0x0F);
const std::string kCentre = extendedKey(0x4C);

std::string functionKey(int n) { return extendedKey(n <= 10 ? 0x3B + n - 1 : 0x85 + n - 11); }

struct EscapeCase {
  std::string_view afterEsc;  // the bytes of the sequence that follow its ESC
  bool thenPause;             // nothing more arrives in time after them
  std::string key;
};

// What the terminal hands over after one key's ESC: the key's own bytes, a
// pause when the key ends on one, then the next key typed ahead (Down), which
// the decoder must leave alone.
class TypedAhead {
 public:
  explicit TypedAhead(const EscapeCase& c) : bytes_(c.afterEsc), pauseAt_(c.thenPause) {}

  int next() {
    ++taken_;
    if (offset_ < bytes_.size()) return static_cast<unsigned char>(bytes_[offset_++]);
    if (pauseAt_) {
      pauseAt_ = false;
      return -1;
    }
    static constexpr std::string_view kNextKey = "\x1b[B";
    const std::size_t i = offset_++ - bytes_.size();
    return i < kNextKey.size() ? static_cast<unsigned char>(kNextKey[i]) : -1;
  }
  int taken() const { return taken_; }

 private:
  std::string_view bytes_;
  bool pauseAt_;
  std::size_t offset_ = 0;
  int taken_ = 0;
};

TEST(TerminalDecodeEscape, DecodesEachSequenceAndTakesExactlyItsBytes) {
  const EscapeCase cases[] = {
      {"", true, keys::escape},
      {"[A", false, keys::up},
      {"[B", false, keys::down},
      {"[C", false, keys::right},
      {"[D", false, keys::left},
      {"OA", false, keys::up},
      {"OB", false, keys::down},
      {"OC", false, keys::right},
      {"OD", false, keys::left},
      // Modifiers are dropped: the game has no use for Ctrl-Up apart from Up.
      {"[1;5A", false, keys::up},
      {"[1;2B", false, keys::down},
      {"[1;3C", false, keys::right},
      {"[1;6D", false, keys::left},
      {"[H", false, kHome},
      {"[F", false, kEnd},
      {"OH", false, kHome},
      {"OF", false, kEnd},
      {"[1~", false, kHome},
      {"[4~", false, kEnd},
      {"[7~", false, kHome},
      {"[8~", false, kEnd},
      {"[1;5H", false, kHome},
      {"[5~", false, kPageUp},
      {"[6~", false, kPageDown},
      {"[2~", false, kInsert},
      {"[3~", false, kDelete},
      {"[3;5~", false, kDelete},
      {"[E", false, kCentre},
      {"[Z", false, kBackTab},
      {"OP", false, functionKey(1)},
      {"OQ", false, functionKey(2)},
      {"OR", false, functionKey(3)},
      {"OS", false, functionKey(4)},
      {"[1;2P", false, functionKey(1)},
      {"[[A", false, functionKey(1)},
      {"[[E", false, functionKey(5)},
      {"[11~", false, functionKey(1)},
      {"[12~", false, functionKey(2)},
      {"[13~", false, functionKey(3)},
      {"[14~", false, functionKey(4)},
      {"[15~", false, functionKey(5)},
      {"[17~", false, functionKey(6)},
      {"[18~", false, functionKey(7)},
      {"[19~", false, functionKey(8)},
      {"[20~", false, functionKey(9)},
      {"[21~", false, functionKey(10)},
      {"[23~", false, functionKey(11)},
      {"[24~", false, functionKey(12)},
      {"[15;2~", false, functionKey(5)},
      {"[24;5~", false, functionKey(12)},
      // The keypad in application mode.
      {"OM", false, keys::enter},
      {"Op", false, "0"},
      {"Oy", false, "9"},
      {"Ok", false, "+"},
      {"Oo", false, "/"},
      // Whole sequences the game has no key for.
      {"[X", false, unknownKey},
      {"[16~", false, unknownKey},
      {"[99~", false, unknownKey},
      {"[200~", false, unknownKey},
      {"[4294967297~", false, unknownKey},  // too long for any key, and for an int
      {"[<0;10;5M", false, unknownKey},
      {"[?1;2c", false, unknownKey},
      {"[[Z", false, unknownKey},
      // Alt with a key, and sequences cut short by a pause.
      {"x", false, unknownKey},
      {"O", true, unknownKey},
      {"[", true, unknownKey},
      {"[1;5", true, unknownKey},
      {"[[", true, unknownKey},
  };
  for (const EscapeCase& c : cases) {
    TypedAhead input(c);
    const std::string key = decodeEscape([&input] { return input.next(); });
    EXPECT_EQ(key, c.key) << "ESC " << c.afterEsc;
    EXPECT_EQ(input.taken(), static_cast<int>(c.afterEsc.size()) + (c.thenPause ? 1 : 0))
        << "ESC " << c.afterEsc;
  }
}

TEST(TerminalDecodeEscape, UnknownKeyMatchesNoGameKey) {
  for (const std::string& key :
       {keys::up, keys::down, keys::left, keys::right, keys::enter, keys::escape, keys::space}) {
    EXPECT_NE(unknownKey, key);
  }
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
