// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/entry_keys.h"

#include <term.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace zarkoven {

std::vector<terminal_text::KeyString> loadEntryKeys(const char* name) {
  std::vector<terminal_text::KeyString> found;
  int error = 0;
  if (setupterm(name, STDOUT_FILENO, &error) != 0) return found;
  for (const terminal_text::KeyCapability& capability : terminal_text::keyCapabilities()) {
    const std::string capName(capability.name);
    const char* value = tigetstr(capName.c_str());
    // terminfo answers (char*) -1 for a name that is not a string capability.
    if (!value || reinterpret_cast<std::intptr_t>(value) == -1 || !*value) continue;
    found.push_back({value, capability.key});
  }
  del_curterm(cur_term);
  return found;
}

}  // namespace zarkoven
