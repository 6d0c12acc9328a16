// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Key input for the decoder's tests and its fuzz target: the key strings of
// real terminfo entries (ncurses 6.4, as infocmp prints them), written out so
// that no terminfo database is needed, and the bytes fed to a KeyBuffer as a
// terminal's reads bring them.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal/entry_keys.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keyboard.h"

namespace zarkoven::testing {

// Supplies terminal key strings and drives a KeyBuffer with them, so that tests and a fuzz target
// can share both. A test looks up an entry by name, turns its capabilities into the decoder's key
// strings through the same entryKeys() call the terminal code offers, and passes those with raw
// bytes to the read simulation. The draining helpers come in two strengths: one takes just the
// finished keys and leaves a partial one in the buffer, the other also ends the wait for the rest.
// The entry table is the one piece of shared state, and it is constant.
struct RealEntry {
  std::string_view name;
  // Capability name first, then the raw bytes the key sends. Both are views, so whatever they
  // point at must outlive the entry; the table below uses string literals, which last for the
  // whole program.
  std::vector<std::pair<std::string_view, std::string_view>> capabilities;
};

// The entry's key strings as the terminal loads them.
inline std::vector<terminal_text::KeyString> keyStringsOf(const RealEntry& entry) {
  TerminalEntry loaded;
  // Only the string capabilities are filled in; everything else in the loaded entry keeps its
  // default.
  for (const auto& [name, bytes] : entry.capabilities) loaded.strings.emplace(name, bytes);
  return entryKeys(loaded);
}

inline const std::vector<RealEntry>& realEntries() {
  // Built on the first call and kept until the program ends, so references handed out stay valid.
  // The bytes are octal escapes, which take at most three digits: "\2333~" is the byte 0x9B
  // followed by "3~", and "\0337" is ESC followed by '7'. One entry may give two capabilities the
  // same bytes, as wy60 does with kbs and kcub1, both "\010".
  static const std::vector<RealEntry> kEntries = {
      {"vt52",
       {{"ka1", "\033?q"},
        {"ka3", "\033?s"},
        {"kb2", "\033?r"},
        {"kbs", "\010"},
        {"kc1", "\033?p"},
        {"kc3", "\033?n"},
        {"kcub1", "\033D"},
        {"kcud1", "\033B"},
        {"kcuf1", "\033C"},
        {"kcuu1", "\033A"},
        {"kf1", "\033P"},
        {"kf2", "\033Q"},
        {"kf3", "\033R"},
        {"kf5", "\033?t"},
        {"kf6", "\033?u"},
        {"kf7", "\033?v"},
        {"kf8", "\033?w"},
        {"kf9", "\033?x"}}},
      {"hpterm",
       {{"kbs", "\010"},
        {"kcub1", "\033D"},
        {"kcud1", "\033B"},
        {"kcuf1", "\033C"},
        {"kcuu1", "\033A"},
        {"kdch1", "\033P"},
        {"kf1", "\033p"},
        {"kf2", "\033q"},
        {"kf3", "\033r"},
        {"kf4", "\033s"},
        {"kf5", "\033t"},
        {"kf6", "\033u"},
        {"kf7", "\033v"},
        {"kf8", "\033w"},
        {"khome", "\033h"},
        {"kich1", "\033Q"},
        {"knp", "\033U"},
        {"kpp", "\033V"}}},
      {"xterm-8bit",
       {{"ka1", "\217w"},    {"ka3", "\217u"},    {"kb2", "\217y"},    {"kbs", "\177"},
        {"kc1", "\217q"},    {"kc3", "\217s"},    {"kcbt", "\233Z"},   {"kcub1", "\217D"},
        {"kcud1", "\217B"},  {"kcuf1", "\217C"},  {"kcuu1", "\217A"},  {"kdch1", "\2333~"},
        {"kend", "\2334~"},  {"kent", "\217M"},   {"kf1", "\23311~"},  {"kf10", "\23321~"},
        {"kf11", "\23323~"}, {"kf12", "\23324~"}, {"kf2", "\23312~"},  {"kf3", "\23313~"},
        {"kf4", "\23314~"},  {"kf5", "\23315~"},  {"kf6", "\23317~"},  {"kf7", "\23318~"},
        {"kf8", "\23319~"},  {"kf9", "\23320~"},  {"khome", "\2331~"}, {"kich1", "\2332~"},
        {"knp", "\2336~"},   {"kpp", "\2335~"}}},
      {"vt220-8bit",
       {{"kbs", "\010"},     {"kcub1", "\233D"},  {"kcud1", "\233B"},  {"kcuf1", "\233C"},
        {"kcuu1", "\233A"},  {"kdch1", "\2333~"}, {"kf1", "\033OP"},   {"kf10", "\23321~"},
        {"kf11", "\23323~"}, {"kf12", "\23324~"}, {"kf2", "\033OQ"},   {"kf3", "\033OR"},
        {"kf4", "\033OS"},   {"kf6", "\23317~"},  {"kf7", "\23318~"},  {"kf8", "\23319~"},
        {"kf9", "\23320~"},  {"khome", "\233H"},  {"kich1", "\2332~"}, {"knp", "\2336~"},
        {"kpp", "\2335~"}}},
      {"wy60", {{"kbs", "\010"},    {"kcbt", "\033I"},   {"kcub1", "\010"},   {"kcud1", "\n"},
                {"kcuf1", "\014"},  {"kcuu1", "\013"},   {"kdch1", "\033W"},  {"kent", "\0337"},
                {"kf1", "\001@\r"}, {"kf10", "\001I\r"}, {"kf11", "\001J\r"}, {"kf12", "\001K\r"},
                {"kf2", "\001A\r"}, {"kf3", "\001B\r"},  {"kf4", "\001C\r"},  {"kf5", "\001D\r"},
                {"kf6", "\001E\r"}, {"kf7", "\001F\r"},  {"kf8", "\001G\r"},  {"kf9", "\001H\r"},
                {"khome", "\036"},  {"kich1", "\033Q"},  {"knp", "\033K"},    {"kpp", "\033J"}}},
      {"adm3a", {{"kcub1", "\010"}, {"kcud1", "\n"}, {"kcuf1", "\014"}, {"kcuu1", "\013"}}},
      {"linux",
       {{"kb2", "\033[G"},    {"kbs", "\177"},      {"kcbt", "\033\011"}, {"kcub1", "\033[D"},
        {"kcud1", "\033[B"},  {"kcuf1", "\033[C"},  {"kcuu1", "\033[A"},  {"kdch1", "\033[3~"},
        {"kend", "\033[4~"},  {"kf1", "\033[[A"},   {"kf10", "\033[21~"}, {"kf11", "\033[23~"},
        {"kf12", "\033[24~"}, {"kf2", "\033[[B"},   {"kf3", "\033[[C"},   {"kf4", "\033[[D"},
        {"kf5", "\033[[E"},   {"kf6", "\033[17~"},  {"kf7", "\033[18~"},  {"kf8", "\033[19~"},
        {"kf9", "\033[20~"},  {"khome", "\033[1~"}, {"kich1", "\033[2~"}, {"knp", "\033[6~"},
        {"kpp", "\033[5~"}}},
      {"vt100", {{"ka1", "\033Oq"},   {"ka3", "\033Os"},   {"kb2", "\033Or"},   {"kbs", "\010"},
                 {"kc1", "\033Op"},   {"kc3", "\033On"},   {"kcub1", "\033OD"}, {"kcud1", "\033OB"},
                 {"kcuf1", "\033OC"}, {"kcuu1", "\033OA"}, {"kent", "\033OM"},  {"kf1", "\033OP"},
                 {"kf10", "\033Ox"},  {"kf2", "\033OQ"},   {"kf3", "\033OR"},   {"kf4", "\033OS"},
                 {"kf5", "\033Ot"},   {"kf6", "\033Ou"},   {"kf7", "\033Ov"},   {"kf8", "\033Ol"},
                 {"kf9", "\033Ow"}}},
      {"rxvt-unicode-256color",
       {{"kDC", "\033[3$"},  {"kDN", "\033[b"},    {"kDN5", "\033Ob"},   {"kEND", "\033[8$"},
        {"kHOM", "\033[7$"}, {"kIC", "\033[2$"},   {"kLFT", "\033[d"},   {"kLFT5", "\033Od"},
        {"kNXT", "\033[6$"}, {"kPRV", "\033[5$"},  {"kRIT", "\033[c"},   {"kRIT5", "\033Oc"},
        {"kUP", "\033[a"},   {"kUP5", "\033Oa"},   {"ka1", "\033Ow"},    {"ka3", "\033Oy"},
        {"kb2", "\033Ou"},   {"kbs", "\177"},      {"kc1", "\033Oq"},    {"kc3", "\033Os"},
        {"kcbt", "\033[Z"},  {"kcub1", "\033[D"},  {"kcud1", "\033[B"},  {"kcuf1", "\033[C"},
        {"kcuu1", "\033[A"}, {"kdch1", "\033[3~"}, {"kend", "\033[8~"},  {"kent", "\033OM"},
        {"kf1", "\033[11~"}, {"khome", "\033[7~"}, {"kich1", "\033[2~"}, {"knp", "\033[6~"},
        {"kpp", "\033[5~"}}},
  };
  return kEntries;
}

// Searches the table in order for an exact name, so "xterm" does not find "xterm-8bit". The result
// refers into the static table and needs no copy.
inline const RealEntry& realEntry(std::string_view name) {
  for (const RealEntry& entry : realEntries()) {
    if (entry.name == name) return entry;
  }
  // A mistyped name stops the test with that name in the message, instead of letting it run on
  // with no key strings.
  throw std::out_of_range(std::string(name));
}

// The keys that are waiting.
inline std::vector<std::string> takeWaiting(KeyBuffer& buffer) {
  // Stops at the first empty take() and never calls stopAwaiting(), so the start of an unfinished
  // key stays in the buffer for the next add().
  std::vector<std::string> keys;
  while (auto key = buffer.take()) keys.push_back(*key);
  return keys;
}

// Every key that is waiting, then what was waiting for its rest, taken as it
// stands once nothing more comes.
inline std::vector<std::string> takeAll(KeyBuffer& buffer) {
  // Keys are gathered across rounds in the order the buffer gives them.
  std::vector<std::string> keys;
  for (;;) {
    // Finished keys go first, so that the question below concerns only what is left over.
    for (std::string& key : takeWaiting(buffer)) keys.push_back(std::move(key));
    // The sole way out: nothing can be taken and nothing is held back for more bytes.
    if (!buffer.awaitsRest()) return keys;
    // Ending the wait may free more than one key, or leave a tail that waits again, so the loop
    // goes round once more rather than returning here.
    buffer.stopAwaiting();
  }
}

// The keys of the bytes as they come in reads of `readSize`, with no pause
// between the reads and nothing more after the last.
inline std::vector<std::string> decodedInReads(
    std::string_view bytes, std::size_t readSize, bool utf8 = true,
    const std::vector<terminal_text::KeyString>& entry = {}) {
  // A fresh buffer for each call, so no partial key carries over from one decoding to the next.
  // With the default empty entry, no terminal's own key strings are supplied.
  KeyBuffer buffer(utf8, entry);
  std::vector<std::string> keys;
  // readSize must be at least 1, since with 0 the position would never advance. Empty input skips
  // the loop altogether.
  for (std::size_t at = 0; at < bytes.size(); at += readSize) {
    // substr() shortens the last read to what remains: 5 bytes with a readSize of 2 arrive as 2, 2
    // and 1.
    buffer.add(bytes.substr(at, readSize));
    // Using takeWaiting() here, not takeAll(), is what stands for reads without a pause: a key
    // split between two reads is still held when its next bytes arrive.
    for (std::string& key : takeWaiting(buffer)) keys.push_back(std::move(key));
  }
  // Only after the last read is the wait given up, so a sequence cut off by the end of the input
  // still comes out as keys.
  for (std::string& key : takeAll(buffer)) keys.push_back(std::move(key));
  return keys;
}

}  // namespace zarkoven::testing
