// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/terminfo_source.h"

#include <cctype>
#include <charconv>
#include <string>

namespace zarkoven::testing {
namespace {

// Turns terminfo source text into a TerminalEntry. terminfoEntry scans the source once, drops
// comment lines and cuts the rest at unescaped commas; its take lambda files each piece under
// strings, numbers or flags. Escapes stay undecoded until take hands a string value to unescape,
// so an escaped comma can't end a field. Fields apply in source order.
std::string unescape(std::string_view value) {
  std::string out;
  for (std::size_t pos = 0; pos < value.size(); ++pos) {
    const char ch = value[pos];
    if (ch == '^' && pos + 1 < value.size()) {
      const char next = value[++pos];
      // The mask gives the same control code for either case: `^A` and `^a` are both 1. DEL needs
      // its own branch, as `?` would mask to 0x1f.
      out += next == '?' ? '\x7f' : static_cast<char>(next & 0x1f);
    } else if (ch == '\\' && pos + 1 < value.size()) {
      const char next = value[++pos];
      switch (next) {
        case 'E':
        case 'e':
          out += '\x1b';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 's':
          out += ' ';
          break;
        default:
          if (next >= '0' && next <= '7') {
            int code = 0;
            std::size_t digits = 0;
            for (; digits < 3 && pos < value.size() && value[pos] >= '0' && value[pos] <= '7';
                 ++digits, ++pos) {
              code = code * 8 + (value[pos] - '0');
            }
            // The digit loop stops one past the last digit and the outer loop advances again, so
            // step back. In `\0334` the code is 033 and the `4` stays literal.
            --pos;
            // tic keeps a NUL as \200, since a terminfo string ends at a NUL.
            out += static_cast<char>(code == 0 ? 0200 : code);
          } else {
            out += next;
          }
      }
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

TerminalEntry terminfoEntry(std::string_view source) {
  TerminalEntry entry;
  std::string field;
  const auto take = [&entry](std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
      text.remove_prefix(1);
    }
    // The first mark decides the kind, so a string value may itself contain `#` or `@`.
    const std::size_t mark = text.find_first_of("=#@");
    const std::string name(text.substr(0, mark));
    if (name.empty()) return;
    if (mark == text.npos) {
      entry.flags.insert(name);
    } else if (text[mark] == '=') {
      entry.strings[name] = unescape(text.substr(mark + 1));
    } else if (text[mark] == '@') {
      entry.strings.erase(name);
      entry.numbers.erase(name);
      entry.flags.erase(name);
    } else if (text[mark] == '#') {
      int number = 0;
      const std::string_view digits = text.substr(mark + 1);
      const bool hex = digits.starts_with("0x");
      const auto [end, error] = std::from_chars(
          digits.data() + (hex ? 2 : 0), digits.data() + digits.size(), number, hex ? 16 : 10);
      // A number that fails to parse or overflows int leaves any earlier value in place.
      if (error == std::errc()) entry.numbers[name] = number;
    }
  };
  bool comment = false;
  bool lineStart = true;
  for (std::size_t pos = 0; pos < source.size(); ++pos) {
    const char ch = source[pos];
    if (lineStart && ch == '#') comment = true;
    lineStart = ch == '\n';
    if (comment) {
      comment = ch != '\n';
      continue;
    }
    if (ch == '\\' && pos + 1 < source.size()) {
      field += ch;
      field += source[++pos];
    } else if (ch == ',') {
      take(field);
      field.clear();
    } else if (ch != '\n') {
      field += ch;
    }
  }
  // The last field may lack a closing comma; if only whitespace is left, take ignores it.
  take(field);
  return entry;
}

}  // namespace zarkoven::testing
