// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "platform/shown_text.h"
#include "platform/system/system_random.h"

namespace zarkoven {
namespace {

// A value that is no seed is told in one line that names it; the game then
// goes on with a seed from the clock, as without the setting.
TEST(SeedSetting, AValueThatIsNoSeedIsToldByName) {
  struct Case {
    const char* text;
    const char* shown;  // nullptr: nothing to tell
  };
  const Case cases[] = {
      {nullptr, nullptr},
      {"", nullptr},
      {"0", nullptr},
      {"4294967295", nullptr},
      {"abc", "abc"},
      {"-1", "-1"},
      {"4294967296", "4294967296"},
      {" 7", " 7"},
      {"7\x1b[2J", "7\\x1B[2J"},
      {"\xc3\xa9", "\xc3\xa9"},
      {"7\xc3", "7\\xC3"},
      {"1234567890123456789012345678901234567890X", "1234567890123456789012345678901234567890..."},
  };
  for (const Case& c : cases) {
    const std::string problem = seedProblem(c.text);
    const std::string what = c.text ? c.text : "(unset)";
    EXPECT_EQ(problem.empty(), c.shown == nullptr) << what;
    if (c.shown == nullptr) continue;
    EXPECT_EQ(problem, "ZARKOVEN_SEED=" + std::string(c.shown) +
                           " ignorado: a semente é um número inteiro de 0 a 4294967295; o jogo "
                           "segue com uma semente do relógio.")
        << what;
    EXPECT_FALSE(parseSeed(c.text)) << what;
  }
}

// A value or a name in a line for the player stays one line that cannot drive
// the terminal, and readable where it is readable text.
TEST(ShownText, ControlsAndBrokenUtf8AreShownAsBytesAndTextAsItIs) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},
      {"/home/joão/zarkoven.log", "/home/joão/zarkoven.log"},
      {"a\\b c~", "a\\b c~"},
      {"dir\nname", "dir\\x0Aname"},
      {"a\rb\tc\x7f", "a\\x0Db\\x09c\\x7F"},
      {"\x1b]0;title\x07", "\\x1B]0;title\\x07"},
      {std::string("a\0b", 3), "a\\x00b"},
      // C1 controls, which some terminals obey as ESC sequences.
      {"\xc2\x9b"
       "2J",
       "\\xC2\\x9B2J"},
      {"\xc2\xa0\xe2\x82\xac\xf0\x9f\x8e\xb5", "\xc2\xa0\xe2\x82\xac\xf0\x9f\x8e\xb5"},
      // Bytes of no valid sequence: cut short, a lone continuation byte,
      // overlong forms (of '/' and of '©'), a surrogate, past U+10FFFF, an
      // ISO-8859-1 name.
      {"\xe2\x82", "\\xE2\\x82"},
      {"\x80x", "\\x80x"},
      {"\xc0\xaf", "\\xC0\\xAF"},
      {"\xe0\x82\xa9", "\\xE0\\x82\\xA9"},
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"jo\xe3o", "jo\\xE3o"},
  };
  for (const Case& c : cases) EXPECT_EQ(shownText(c.text), c.shown) << c.text;
  // A cut never splits a character.
  EXPECT_EQ(shownText("abcé", 4), "abc...");
  EXPECT_EQ(shownText("abcé", 5), "abcé");
  EXPECT_EQ(shownText("ab\ncd", 3), "ab\\x0A...");
}

}  // namespace
}  // namespace zarkoven
