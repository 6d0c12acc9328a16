// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "platform/web/storage.h"

namespace zarkoven::web {

// The page's localStorage: full when the browser's quota is used up, blocked
// when the browser keeps the page from it (site data turned off).
class BrowserStorage : public TextStorage {
 public:
  int length(const std::string& key, std::size_t& characters) override;
  int get(const std::string& key, std::string& value) override;
  int set(const std::string& key, const std::string& value) override;
};

}  // namespace zarkoven::web
