// SPDX-License-Identifier: GPL-2.0-or-later
// Bytes as a terminal sends them, for an ANSI terminal or one with the key
// strings of a real entry, in UTF-8 or not: decoded in one piece and byte by
// byte they give the same keys, each a key string the game can be given.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_input.h"
#include "require.h"

namespace zarkoven::testing {
namespace {

bool isKeyString(const std::string& key) {
  return key.size() == 1 || (key.size() == 2 && key[0] == '\0');
}

void decodeOnce(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  // The first byte picks the locale and the terminal.
  const bool utf8 = data[0] & 1;
  const std::vector<RealEntry>& entries = realEntries();
  const std::size_t pick = (data[0] >> 1) % (entries.size() + 1);
  const std::vector<terminal_text::KeyString> entry =
      pick == 0 ? std::vector<terminal_text::KeyString>{} : keyStringsOf(entries[pick - 1]);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::vector<std::string> whole = decodedInReads(bytes, bytes.size() + 1, utf8, entry);
  const std::vector<std::string> byByte = decodedInReads(bytes, 1, utf8, entry);
  require(whole == byByte, "the bytes decode otherwise in one piece than byte by byte");
  require(whole.size() <= bytes.size(), "more keys than bytes");
  for (const std::string& key : whole) require(isKeyString(key), "a key no game key string can be");
}

}  // namespace
}  // namespace zarkoven::testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zarkoven::testing::decodeOnce(data, size);
  return 0;
}
