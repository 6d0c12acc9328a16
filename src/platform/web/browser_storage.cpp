// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/browser_storage.h"

#include <emscripten.h>

#include <cerrno>

// The value's length in characters; -1 for no value, -2 when the storage
// cannot be used.
EM_JS(double, pageStorageLength, (const char* key),
      { return zarkovenPage.storageLength(UTF8ToString(key)); });
// The length in bytes of the value with its terminator; -1 for no value, -2
// when the storage cannot be used.
EM_JS(int, pageStorageSize, (const char* key),
      { return zarkovenPage.storageSize(UTF8ToString(key)); });
EM_JS(void, pageStorageCopy, (const char* key, char* out, int size),
      { stringToUTF8(zarkovenPage.storageGet(UTF8ToString(key)) || "", out, size); });
// 0 when stored, 1 when the storage is full, 2 when it cannot be used.
EM_JS(int, pageStorageSet, (const char* key, const char* value),
      { return zarkovenPage.storageSet(UTF8ToString(key), UTF8ToString(value)); });

namespace zarkoven::web {

int BrowserStorage::length(const std::string& key, std::size_t& characters) {
  const double length = pageStorageLength(key.c_str());
  if (length == -1) return ENOENT;
  if (length < 0) return EACCES;
  characters = static_cast<std::size_t>(length);
  return 0;
}

int BrowserStorage::get(const std::string& key, std::string& value) {
  const int size = pageStorageSize(key.c_str());
  if (size == -1) return ENOENT;
  if (size < 1) return EACCES;
  std::string text(static_cast<std::size_t>(size), '\0');
  pageStorageCopy(key.c_str(), text.data(), size);
  text.resize(static_cast<std::size_t>(size - 1));
  value = std::move(text);
  return 0;
}

int BrowserStorage::set(const std::string& key, const std::string& value) {
  switch (pageStorageSet(key.c_str(), value.c_str())) {
    case 0:
      return 0;
    case 1:
      return ENOSPC;
    default:
      return EACCES;
  }
}

}  // namespace zarkoven::web
