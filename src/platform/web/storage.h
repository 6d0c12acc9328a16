// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace zarkoven::web {

// Base64 with the standard alphabet and "=" padding, as the browser's btoa()
// writes it.
std::string encodeBase64(std::span<const std::uint8_t> bytes);
// nullopt for any text that encodeBase64 could not have written.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

// The browser's storage as the files use it: a text for each key. Each call
// returns 0 or an errno: ENOENT for a key without a value, ENOSPC when the
// storage is full, EACCES when the browser does not let the page use it.
class TextStorage {
 public:
  virtual ~TextStorage() = default;
  virtual int get(const std::string& key, std::string& value) = 0;
  virtual int set(const std::string& key, const std::string& value) = 0;
};

// The game's files in the browser's storage: a file is the key of its name,
// its bytes in base64. A file is read whole when it is opened and stored
// whole, in one step, when it is flushed or closed after a change, so a store
// that fails leaves the previous contents as they were. Temporary files are
// therefore of no use and are refused: the save writes in place. A stored
// text that is not base64 reads as an empty file, which no load takes.
class StorageFiles : public FileAccess {
 public:
  explicit StorageFiles(TextStorage& storage) : storage_(storage) {}

  int open(const std::string& name, Use use, Handle& handle) override;
  int length(Handle handle, std::int64_t& bytes) override;
  int read(Handle handle, std::span<std::uint8_t> data, std::size_t& done) override;
  int write(Handle handle, std::span<const std::uint8_t> data, std::size_t& done) override;
  int truncate(Handle handle, std::int64_t bytes) override;
  int sync(Handle handle) override;
  int close(Handle handle) override;
  int createTemporary(Handle beside, const std::string& prefix, Handle& temporary) override;
  int replace(Handle temporary, Handle target) override;
  int discard(Handle temporary) override;
  int removeLeftovers(Handle beside, const std::string& prefix) override;
  int syncDirectory(Handle beside) override;

 private:
  struct OpenFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool changed = false;
  };
  OpenFile* fileOf(Handle handle);
  int store(OpenFile& file);

  TextStorage& storage_;
  std::map<Handle, OpenFile> open_;
  Handle next_ = 1;
};

}  // namespace zarkoven::web
