// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/environment.h"
#include "platform/file_helpers.h"
#include "platform/key_input.h"
#include "platform/platform.h"
#include "platform/terminal/display.h"
#include "platform/terminal/entry_keys.h"
#include "platform/terminal/keyboard.h"

namespace zarkoven {
namespace {

using keys::extended;
using terminal_text::Decoded;
using terminal_text::KeyDecoder;
using testing::decodedInReads;
using testing::keyStringsOf;
using testing::realEntry;
using testing::takeAll;
using testing::takeWaiting;

const std::string kReport = "(report)";
const std::string kPaste = "(paste)";
const std::string kDown = "\033[B";
const std::string kEsc = keys::escape;

std::string functionKey(int n) {
  return extended(n <= 10 ? scan::f1 + n - 1 : (n == 11 ? scan::f11 : scan::f12));
}

struct SequenceCase {
  std::string_view bytes;  // one key as the terminal sends it
  std::string key;         // kReport: no key at all; kPaste: the start of a paste
};

// Alone with nothing after it, and typed ahead of a Down, each sequence gives
// its key from exactly its own bytes; while more may come, every shorter part
// of it waits for the rest.
void expectEachTakesItsBytes(const KeyDecoder& decoder, const std::vector<SequenceCase>& cases) {
  for (const SequenceCase& c : cases) {
    const std::string alone(c.bytes);
    for (const std::string& input : {alone, alone + kDown}) {
      const Decoded d = decoder.decode(input, input != alone);
      const auto kind = c.key == kReport  ? Decoded::Kind::Report
                        : c.key == kPaste ? Decoded::Kind::PasteStart
                                          : Decoded::Kind::Key;
      EXPECT_EQ(d.kind, kind) << ::testing::PrintToString(input);
      if (kind == Decoded::Kind::Key) {
        EXPECT_EQ(d.key, c.key) << ::testing::PrintToString(input);
      }
      EXPECT_EQ(d.length, alone.size()) << ::testing::PrintToString(input);
    }
    for (std::size_t part = 1; part < alone.size(); ++part) {
      EXPECT_EQ(decoder.decode(alone.substr(0, part), true).kind, Decoded::Kind::Incomplete)
          << ::testing::PrintToString(alone.substr(0, part));
    }
  }
}

TEST(TerminalDecodeKey, EachSequenceTakesExactlyItsBytes) {
  const std::vector<SequenceCase> cases = {
      {"\033", keys::escape},
      {"\033[A", keys::up},
      {"\033[B", keys::down},
      {"\033[C", keys::right},
      {"\033[D", keys::left},
      {"\033OA", keys::up},
      {"\033OB", keys::down},
      {"\033OC", keys::right},
      {"\033OD", keys::left},
      // Modifiers are dropped: the game has no use for Ctrl-Up apart from Up.
      {"\033[1;5A", keys::up},
      {"\033[1;2B", keys::down},
      {"\033[1;3C", keys::right},
      {"\033[1;6D", keys::left},
      {"\033[H", extended(scan::home)},
      {"\033[F", extended(scan::end)},
      {"\033OH", extended(scan::home)},
      {"\033OF", extended(scan::end)},
      {"\033[1~", extended(scan::home)},
      {"\033[4~", extended(scan::end)},
      {"\033[7~", extended(scan::home)},
      {"\033[8~", extended(scan::end)},
      {"\033[5~", extended(scan::pageUp)},
      {"\033[6~", extended(scan::pageDown)},
      {"\033[2~", extended(scan::insert)},
      {"\033[3;5~", extended(scan::del)},
      {"\033[E", extended(scan::centre)},
      {"\033[Z", extended(scan::backTab)},
      {"\033OP", functionKey(1)},
      {"\033OS", functionKey(4)},
      {"\033[1;2P", functionKey(1)},
      {"\033[1;2R", functionKey(3)},
      {"\033[[A", functionKey(1)},
      {"\033[[E", functionKey(5)},
      {"\033[11~", functionKey(1)},
      {"\033[15~", functionKey(5)},
      {"\033[17~", functionKey(6)},
      {"\033[21~", functionKey(10)},
      {"\033[23~", functionKey(11)},
      {"\033[24;5~", functionKey(12)},
      // The keypad in application mode: the keys of the PC's keypad without
      // Num Lock (urxvt and st send them so for the keypad's arrows), its
      // signs as they are.
      {"\033OM", keys::enter},
      {"\033Ox", keys::up},
      {"\033Or", keys::down},
      {"\033Ot", keys::left},
      {"\033Ov", keys::right},
      {"\033Ow", extended(scan::home)},
      {"\033Oq", extended(scan::end)},
      {"\033Oy", extended(scan::pageUp)},
      {"\033Os", extended(scan::pageDown)},
      {"\033Ou", extended(scan::centre)},
      {"\033Op", extended(scan::insert)},
      {"\033On", extended(scan::del)},
      {"\033Ok", "+"},
      {"\033Oo", "/"},
      {"\033Oj", "*"},
      {"\033Om", "-"},
      // rxvt's arrows with Ctrl and with Shift, without its entry.
      {"\033Oa", keys::up},
      {"\033Ob", keys::down},
      {"\033Oc", keys::right},
      {"\033Od", keys::left},
      {"\033[a", keys::up},
      {"\033[b", keys::down},
      {"\033[c", keys::right},
      {"\033[d", keys::left},
      // 8-bit controls, raw and as a UTF-8 terminal encodes them.
      {"\233A", keys::up},
      {"\2331;5B", keys::down},
      {"\2335~", extended(scan::pageUp)},
      {"\217D", keys::left},
      {"\217M", keys::enter},
      {"\302\233B", keys::down},
      {"\302\217C", keys::right},
      // Keys reported with their modifiers (xterm's modifyOtherKeys, the CSI u
      // of fixterms and kitty) are the keys the terminal would otherwise send:
      // Ctrl with a letter its control character, the other modifiers dropped.
      {"\033[27;5;99~", "\003"},  // Ctrl-C
      {"\033[99;5u", "\003"},
      {"\033[99;5:1u", "\003"},   // kitty's press
      {"\033[99:67;5u", "\003"},  // with the key's shifted form
      {"\033[27;6;67~", "\003"},  // Ctrl-Shift-C, which the kernel takes for Ctrl-C too
      {"\033[99;69u", "\003"},    // with Caps Lock
      {"\033[99;7u", "\003"},     // Ctrl-Alt-C
      {"\033[27;5;64~", extended(scan::ctrlAt)},
      {"\033[27;2;65~", "A"},
      {"\033[27;5;13~", keys::enter},
      {"\033[13;5u", keys::enter},
      {"\033[27u", keys::escape},
      {"\033[32;2u", keys::space},
      {"\033[127;5u", "\b"},
      {"\033[231u", "\207"},           // ç
      {"\033[57399u", keys::unknown},  // kitty's keypad 0
      {"\033[99;5:3u", kReport},       // a release
      {"\033[99;5:2u", "\003"},        // a repeat, as a held key repeats
      {"\033[99;4u", "c"},             // Shift-Alt-C: no Ctrl
      {"\033[u", keys::unknown},
      // Keys the game has no name for are still keys.
      {"\033[X", keys::unknown},
      {"\033[16~", keys::unknown},
      {"\033[4294967297~", keys::unknown},  // too long for any key, and for an int
      {"\033[[Z", keys::unknown},
      // Characters.
      {"a", "a"},
      {"\r", keys::enter},
      {"\n", keys::enter},
      {" ", keys::space},
      {"\t", "\t"},
      {"\177", "\b"},
      {std::string_view("\0", 1), extended(scan::ctrlAt)},
      {"\023", "\023"},                     // Ctrl-S
      {"\021", "\021"},                     // Ctrl-Q
      {"\303\247", "\207"},                 // ç
      {"\342\214\202", "\177"},             // ⌂, the code page's 127
      {"\303\243", keys::unknown},          // ã: no code page character, still a key
      {"\303\265", keys::unknown},          // õ
      {"\342\202\254", keys::unknown},      // €
      {"\360\237\230\200", keys::unknown},  // an emoji
      // Symbols the code page shows at control codes are no control keys.
      {"\342\206\220", keys::unknown},  // ← 27, not Escape
      {"\342\231\252", keys::unknown},  // ♪ 13, not Enter
      {"\342\230\272", keys::unknown},  // ☺ 1
      {"\342\227\230", keys::unknown},  // ◘ 8, not Backspace
      {"\342\227\213", keys::unknown},  // ○ 9, not Tab
      {"\342\226\272", keys::unknown},  // ► 16
      // Reports of the terminal.
      {"\033[M !!", kReport},  // the old mouse report
      {"\033[M\043\177\177", kReport},
      {"\033[<0;10;5M", kReport},
      {"\033[<0;10;5m", kReport},
      {"\033[32;10;5M", kReport},
      {"\033[I", kReport},       // focus in
      {"\033[O", kReport},       // focus out
      {"\033[12;40R", kReport},  // cursor position
      {"\033[?1;2c", kReport},   // device attributes
      {"\033[>41;354;0c", kReport},
      {"\033[0n", kReport},
      {"\033[?2004;1$y", kReport},
      {"\233<0;10;5M", kReport},
      {"\033[201~", kReport},  // a paste's end without its start
      {"\033]11;rgb:0000/0000/0000\007", kReport},
      {"\033]11;rgb:0000/0000/0000\033\\", kReport},
      {"\033P1$r0m\033\\", kReport},
      {"\033_Gi=1;OK\033\\", kReport},
      {"\033[200~", kPaste},
      {"\233200~", kPaste},
      {"\302\233200~", kPaste},
  };
  expectEachTakesItsBytes(KeyDecoder(true), cases);
}

// Of two key strings of an entry where one begins the other, the longer is
// the key once all of it has come; while more may come, the shorter waits.
TEST(TerminalDecodeKey, TheLongerOfTwoEntryKeysWins) {
  const KeyDecoder decoder(true, {{"\033[2", keys::up}, {"\033[2~", extended(scan::insert)}});
  expectEachTakesItsBytes(decoder, {{"\033[2~", extended(scan::insert)}});
  EXPECT_EQ(decoder.decode("\033[2", false).key, keys::up);
}

// Each terminal's own key strings, also where they mean something else to an
// ANSI terminal (ESC P starts a string, ESC O u is the keypad's 5) or are a
// control character (a line feed is Enter, ^H Backspace): the entry wins.
TEST(TerminalDecodeKey, TheEntrysKeyStringsWin) {
  const std::pair<std::string_view, std::vector<SequenceCase>> entries[] = {
      {"vt52",
       {{"\033A", keys::up},
        {"\033B", keys::down},
        {"\033C", keys::right},
        {"\033D", keys::left},
        {"\033P", functionKey(1)},
        {"\033?q", extended(scan::home)},
        {"\033?r", extended(scan::centre)},
        {"\033[A", keys::up}}},  // the ANSI forms still count
      {"hpterm",
       {{"\033B", keys::down},
        {"\033h", extended(scan::home)},
        {"\033V", extended(scan::pageUp)},
        {"\033P", extended(scan::del)},
        {"\033p", functionKey(1)}}},
      {"xterm-8bit",
       {{"\217A", keys::up},
        {"\217B", keys::down},
        {"\217M", keys::enter},
        {"\217w", extended(scan::home)},
        {"\23311~", functionKey(1)},
        {"\233Z", extended(scan::backTab)},
        {"\2331;2A", keys::up},
        {"\177", "\b"}}},
      {"vt220-8bit",
       {{"\233B", keys::down}, {"\233H", extended(scan::home)}, {"\033OP", functionKey(1)}}},
      {"wy60",
       {{"\n", keys::down},
        {"\013", keys::up},
        {"\010", keys::left},  // also its Backspace: the game's key wins
        {"\014", keys::right},
        {"\036", extended(scan::home)},
        {"\001@\r", functionKey(1)},
        {"\001K\r", functionKey(12)},
        {"\0337", keys::enter},
        {"\033I", extended(scan::backTab)},
        {"\033J", extended(scan::pageUp)},
        {"\r", keys::enter}}},
      {"adm3a", {{"\n", keys::down}, {"\013", keys::up}, {"\r", keys::enter}, {"\033", kEsc}}},
      {"linux", {{"\033\t", extended(scan::backTab)}, {"\033[[A", functionKey(1)}}},
      {"vt100",
       {{"\033Ou", functionKey(6)}, {"\033Ox", functionKey(10)}, {"\033Oq", extended(scan::home)}}},
      // Its arrows with Shift and Ctrl as its entry names them, and its other
      // keys with Shift, which end in a byte that is no final byte of a CSI.
      {"rxvt-unicode-256color",
       {{"\033[a", keys::up},
        {"\033[b", keys::down},
        {"\033[c", keys::right},
        {"\033[d", keys::left},
        {"\033Oa", keys::up},
        {"\033Ob", keys::down},
        {"\033Ow", extended(scan::home)},
        {"\033[7$", extended(scan::home)},
        {"\033[8$", extended(scan::end)},
        {"\033[5$", extended(scan::pageUp)},
        {"\033[6$", extended(scan::pageDown)},
        {"\033[2$", extended(scan::insert)},
        {"\033[3$", extended(scan::del)}}},
  };
  for (const auto& [name, cases] : entries) {
    SCOPED_TRACE(name);
    expectEachTakesItsBytes(KeyDecoder(true, keyStringsOf(realEntry(name))), cases);
  }
}

TEST(TerminalDecodeKey, KeyStringsThatWouldHideAKeyAreLeftOut) {
  const KeyDecoder decoder(true, {{"x", keys::up},
                                  {"ab", keys::up},
                                  {"\033", keys::up},
                                  {"", keys::up},
                                  {"\033[" + std::string(70, '1') + "A", keys::down}});
  EXPECT_EQ(decoder.decode("x", true).key, "x");
  EXPECT_EQ(decoder.decode("a", true).key, "a");
  EXPECT_EQ(decoder.decode("\033", false).key, kEsc);
  EXPECT_EQ(decoder.decode("\033[" + std::string(70, '1') + "A", true).key, keys::unknown);
}

TEST(TerminalDecodeKey, OutsideUtf8EachHighByteIsAKeyOfItsOwn) {
  // 0x9B is a letter in some 8-bit character sets; only an entry that sends
  // 8-bit controls makes it a control there.
  for (const std::string_view input : {"\343", "\303\243", "\233A"}) {
    const Decoded d = KeyDecoder(false).decode(input, true);
    EXPECT_EQ(d.kind, Decoded::Kind::Key);
    EXPECT_EQ(d.key, keys::unknown);
    EXPECT_EQ(d.length, 1u);
  }
  const Decoded csi =
      KeyDecoder(false, keyStringsOf(realEntry("xterm-8bit"))).decode("\233A", true);
  EXPECT_EQ(csi.key, keys::up);
  EXPECT_EQ(csi.length, 2u);
}

TEST(TerminalDecodeKey, UnknownKeyMatchesNoGameKey) {
  for (const std::string& key :
       {keys::up, keys::down, keys::left, keys::right, keys::enter, keys::escape, keys::space}) {
    EXPECT_NE(keys::unknown, key);
  }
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
      {{"\033", "\033[B"}, {esc, keys::down}},
      {{"\033", " "}, {esc, keys::space}},
      {{"\033", "\r"}, {esc, keys::enter}},
      {{"\033", "\033"}, {esc, esc}},
      {{"\033[B", "\033", "\033[B"}, {keys::down, esc, keys::down}},
      {{"\033", "\033OB"}, {esc, keys::down}},
      // The game has no use for Alt: Escape then the key.
      {{"\033", "j"}, {esc, "j"}},
      {{"\033", "1"}, {esc, "1"}},
      {{"\033", "x", "\r"}, {esc, "x", keys::enter}},
      {{"\033", "\303\243"}, {esc, keys::unknown}},
      {{"\033", "["}, {esc, "["}},
      {{"\033", "O"}, {esc, "O"}},
      {{"\033", "]", "x"}, {esc, "]", "x"}},
      {{"\033", "P"}, {esc, "P"}},
      {{"\303\243", "\r"}, {keys::unknown, keys::enter}},
      {{"\033[M !!", "\033[B"}, {keys::down}},
      {{"\033[I", "\033[O", "x"}, {"x"}},
      {{"\033]11;rgb:0000/0000/0000\007", "\033"}, {esc}},
      {{"\033]11;rgb:0000/0000/0000\033\\", "\r"}, {keys::enter}},
      {{"\033[<0;10;5M", "\033[<0;10;5m", "\r"}, {keys::enter}},
      {{"\023", "\021"}, {"\023", "\021"}},
      {{"\342\206\220", "\342\231\252", "a"}, {keys::unknown, keys::unknown, "a"}},
  };
  for (const TypingCase& c : cases) {
    KeyBuffer ahead(true);
    std::string all;
    for (const std::string_view press : c.presses) all += press;
    ahead.add(all);
    EXPECT_EQ(takeAll(ahead), c.keys) << ::testing::PrintToString(all);

    KeyBuffer slowly(true);
    std::vector<std::string> slowKeys;
    for (const std::string_view press : c.presses) {
      for (const char byte : press) {
        slowly.add(std::string_view(&byte, 1));
        for (std::string& key : takeWaiting(slowly)) slowKeys.push_back(std::move(key));
      }
      for (std::string& key : takeAll(slowly)) slowKeys.push_back(std::move(key));
    }
    EXPECT_EQ(slowKeys, c.keys) << ::testing::PrintToString(all);
  }
}

// A bracketed paste is one key the game does not know, whatever it holds;
// the keys after it count again.
TEST(TerminalKeyBuffer, APasteIsOneUnknownKey) {
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {"\033[200~  \r\n\033\033[B\033[201~\r", {keys::unknown, keys::enter}},
      {"\033[200~\033[201~ ", {keys::unknown, keys::space}},
      {"x\033[200~abc\033[201~\033[200~\342\206\220\033[201~y",
       {"x", keys::unknown, keys::unknown, "y"}},
      {"\233200~ \r\233201~\r", {keys::unknown, keys::enter}},
      {"\302\233200~ \r\302\233201~\r", {keys::unknown, keys::enter}},
      // A paste that holds a paste's start, or the start of an end.
      {"\033[200~\033[200~ \033[20\033[201~ ", {keys::unknown, keys::space}},
  };
  for (const auto& [bytes, keys] : cases) {
    for (const std::size_t readSize : {bytes.size(), std::size_t{1}, std::size_t{3}}) {
      EXPECT_EQ(decodedInReads(bytes, readSize), keys)
          << ::testing::PrintToString(bytes) << " in reads of " << readSize;
    }
  }
}

// Escape before a key of the entry's is that key; before anything else it is
// still Escape, then the key.
TEST(TerminalKeyBuffer, WithAnEntryEscapeBeforeOtherKeysIsStillEscape) {
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {"\033A\033?\033j\033?q", {keys::up, kEsc, "?", kEsc, "j", extended(scan::home)}},
      {"\033B\033", {keys::down, kEsc}},
  };
  for (const auto& [bytes, keys] : cases) {
    for (const std::size_t readSize : {bytes.size(), std::size_t{1}}) {
      EXPECT_EQ(decodedInReads(bytes, readSize, true, keyStringsOf(realEntry("vt52"))), keys)
          << ::testing::PrintToString(bytes);
    }
  }
}

TEST(TerminalKeyBuffer, APasteWhoseEndNeverComesIsOverWhenNothingMoreComes) {
  KeyBuffer buffer(true);
  buffer.add("\033[200~ \r \033[20");
  EXPECT_EQ(takeWaiting(buffer), std::vector<std::string>{keys::unknown});
  EXPECT_TRUE(buffer.pasting());
  EXPECT_TRUE(buffer.awaitsRest());
  buffer.stopAwaiting();
  EXPECT_FALSE(buffer.pasting());
  EXPECT_FALSE(buffer.awaitsRest());
  buffer.add(" ");
  EXPECT_EQ(takeWaiting(buffer), std::vector<std::string>{keys::space});
}

// A flush in the middle of a paste drops the rest of it too, even where the
// flush falls inside the paste's end.
TEST(TerminalKeyBuffer, AFlushDuringAPasteDropsItsRest) {
  KeyBuffer buffer(true);
  buffer.add("a\033[200~ b\033[2");
  EXPECT_EQ(buffer.take(), "a");
  buffer.clear();
  EXPECT_TRUE(buffer.pasting());
  buffer.add("01~ ");
  EXPECT_EQ(takeAll(buffer), std::vector<std::string>{keys::space});
}

TEST(TerminalKeyBuffer, PeekLeavesTheKeyAndClearDropsEverything) {
  KeyBuffer buffer(true);
  buffer.add("a\033[");
  ASSERT_NE(buffer.peek(), nullptr);
  EXPECT_EQ(*buffer.peek(), "a");
  EXPECT_EQ(buffer.take(), "a");
  EXPECT_EQ(buffer.peek(), nullptr);
  EXPECT_TRUE(buffer.awaitsRest());
  buffer.clear();
  EXPECT_FALSE(buffer.awaitsRest());
  EXPECT_EQ(buffer.take(), std::nullopt);
}

// Keys as runs of one key, so that megabytes of them compare as a few lines.
std::vector<std::pair<std::string, std::size_t>> runsOf(const std::vector<std::string>& keys) {
  std::vector<std::pair<std::string, std::size_t>> runs;
  for (const std::string& key : keys) {
    if (runs.empty() || runs.back().first != key) runs.emplace_back(key, 0);
    ++runs.back().second;
  }
  return runs;
}

// Megabytes of one sequence that never ends, as a terminal sends them in
// reads of 256 bytes and all at once: a cut-off run of noise, then what
// follows as keys; a paste of megabytes stays one key. (A decoder whose time
// grew with the square of the length would not finish.)
TEST(TerminalKeyBuffer, AFloodOfOneSequenceDecodesAsNoiseThenKeys) {
  constexpr std::size_t kLength = 2 << 20;
  const std::string digits(kLength, '1');
  const std::string letters(kLength, 'a');
  using Runs = std::vector<std::pair<std::string, std::size_t>>;
  const std::pair<std::string, Runs> cases[] = {
      {"\033O" + digits, {{keys::unknown, 1}, {"1", kLength - 62}}},
      {"\033[" + digits, {{keys::unknown, 1}, {"1", kLength - 62}}},
      {"\217" + digits + "A", {{keys::unknown, 1}, {"1", kLength - 63}, {"A", 1}}},
      {"\033]" + letters, {{keys::unknown, 1}, {"a", kLength - 4094}}},
      {letters + "\r", {{"a", kLength}, {keys::enter, 1}}},
      {"\033[200~" + letters + "\033[201~\r", {{keys::unknown, 1}, {keys::enter, 1}}},
  };
  for (const auto& [bytes, runs] : cases) {
    for (const std::size_t readSize : {std::size_t{256}, bytes.size()}) {
      EXPECT_EQ(runsOf(decodedInReads(bytes, readSize)), runs)
          << ::testing::PrintToString(bytes.substr(0, 8)) << " in reads of " << readSize;
    }
  }
}

// An entry of the test's own, compiled by tic into a scratch database: the
// terminal reads its key strings, and its bracketed-paste strings, from there.
TEST(TerminalEntryKeys, AreReadFromTheTerminfoEntry) {
  const std::string database = testing::makeScratchDirectory("zk_terminfo");
  const std::string source = database + "/entry.src";
  std::ofstream(source) << "zk-keys|a terminal of the test,\n"
                           "\tcup=\\E[%i%p1%d;%p2%dH, smkx=\\E=, rmkx=\\E>,\n"
                           "\tBE=\\E[?2004h, BD=\\E[?2004l,\n"
                           "\tkbs=^H, kcub1=^H, kcud1=^J, kcuu1=\\EA, kent=\\217M, kf1=\\EP,\n";
  const std::string tic = "tic -x -o " + database + " " + source;
  ASSERT_EQ(std::system(tic.c_str()), 0) << tic;
  testing::ScopedEnvironment environment;
  environment.set("TERMINFO", database.c_str());
  const std::optional<TerminalEntry> entry = TerminalEntry::read("zk-keys");
  const bool unknownRefused = !TerminalEntry::read("zk-no-such-terminal");
  std::filesystem::remove_all(database);

  ASSERT_TRUE(entry);
  const std::vector<terminal_text::KeyString> keys = entryKeys(*entry);
  const auto capabilities = TerminalCapabilities::from(*entry);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"\033A", keys::up},    {"\n", keys::down},        {"\b", keys::left},
      {"\217M", keys::enter}, {"\033P", functionKey(1)}, {"\b", "\b"}};
  std::vector<std::pair<std::string, std::string>> loaded;
  for (const terminal_text::KeyString& key : keys) loaded.emplace_back(key.bytes, key.key);
  EXPECT_EQ(loaded, expected);
  ASSERT_TRUE(capabilities);
  const TerminalCapabilities found = capabilities.value_or(TerminalCapabilities{});
  EXPECT_EQ(found.keypadOn, "\033=");
  EXPECT_EQ(found.pasteOn, "\033[?2004h");
  EXPECT_EQ(found.pasteOff, "\033[?2004l");
  EXPECT_TRUE(unknownRefused);
}

}  // namespace
}  // namespace zarkoven
