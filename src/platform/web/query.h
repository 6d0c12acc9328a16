// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarkoven::web {

// The page's query string as the game's command line.
struct PageCommandLine {
  // URL-decoded: "%20" and "+" are spaces, "%C3%A7" a "ç"; the game finds its
  // options in it wherever they stand, in any case.
  std::string text;
  // "seed=N" anywhere in it, in any case, fixes the seed as ZARKOVEN_SEED
  // does; N a whole number that fits 32 bits, else there is no fixed seed.
  std::optional<std::uint32_t> seed;
};

// From location.search, with or without its "?".
PageCommandLine commandLineOfQuery(std::string_view query);

}  // namespace zarkoven::web
