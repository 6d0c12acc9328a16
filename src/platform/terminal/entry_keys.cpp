// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/entry_keys.h"

namespace zarkoven {

// Pairs the decoder's keys with the strings a terminal's entry stores for them, looked up by
// capability name.
std::vector<terminal_text::KeyString> entryKeys(const TerminalEntry& entry) {
  std::vector<terminal_text::KeyString> found;
  for (const terminal_text::KeyCapability& capability : terminal_text::keyCapabilities()) {
    const auto value = entry.strings.find(capability.name);
    // An empty string has no bytes to recognise a key by, so it counts as absent.
    if (value == entry.strings.end() || value->second.empty()) continue;
    // The string is passed on as stored, with any padding still in it.
    found.push_back({value->second, capability.key});
  }
  return found;
}

}  // namespace zarkoven
