// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/query.h"

#include <algorithm>
#include <cctype>

#include "platform/system/system_random.h"

namespace zarkoven::web {
namespace {

// Decodes the whole query first and then looks for the seed in a lower-case copy, so "seed=" is
// found in any case and even when percent-encoded, while the text handed on keeps its case. The
// digits that follow go to parseSeed().
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" without two hexadecimal digits after it stays as it is.
std::string urlDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must exist: in "a%4" the test is 3 < 3, so the "%" stays. "%41" gives 4 * 16 + 1
    // = 65, an "A".
    const int high = c == '%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
    if (low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c == '+' ? ' ' : c;
    }
  }
  return out;
}

}  // namespace

PageCommandLine commandLineOfQuery(std::string_view query) {
  if (query.starts_with('?')) query.remove_prefix(1);
  PageCommandLine line{urlDecoded(query), std::nullopt};
  std::string lower = line.text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::string_view kSeed = "seed=";
  // The first match alone counts; "seed=12x" hands over "12".
  if (const std::size_t at = lower.find(kSeed); at != std::string::npos) {
    const std::size_t from = at + kSeed.size();
    std::size_t to = from;
    while (to < lower.size() && lower[to] >= '0' && lower[to] <= '9') ++to;
    line.seed = parseSeed(lower.substr(from, to - from).c_str());
  }
  return line;
}

}  // namespace zarkoven::web
