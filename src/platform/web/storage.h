// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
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
  // The value's length in characters, told without copying it: anything
  // may have been stored under the key, by another page or by hand.
  virtual int length(const std::string& key, std::size_t& characters) = 0;
  virtual int get(const std::string& key, std::string& value) = 0;
  virtual int set(const std::string& key, const std::string& value) = 0;
};

// The game's files in the browser's storage: a file is the key of its name,
// its bytes in base64. A file is read whole when it is opened and stored
// whole, in one step, when it is flushed or closed after a change, so a store
// that fails leaves the previous contents as they were. Temporary files are
// therefore of no use and are refused: the save writes in place. A missing
// file opens empty and is stored only once it is written, so that a load
// changes nothing. A stored text that is not base64 reads as an empty file,
// which no load takes; a text longer than kLongestRead characters is not
// read at all: the file has the length its text could hold, which no load
// takes either, and only a write over its start, cut to that write, stores
// it again.
class StorageFiles : public FileAccess {
 public:
  // The text of a save and then some: nothing longer is copied into the game.
  static constexpr std::size_t kLongestRead = 64;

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
    // The length of a text too long to read, in the bytes it could hold:
    // the file's bytes past `bytes` are unknown up to there.
    std::int64_t unreadLength = 0;
    bool changed = false;
    std::int64_t size() const {
      return std::max(static_cast<std::int64_t>(bytes.size()), unreadLength);
    }
    bool wholeKnown() const { return unreadLength <= static_cast<std::int64_t>(bytes.size()); }
  };
  OpenFile* fileOf(Handle handle);
  int store(OpenFile& file);

  TextStorage& storage_;
  std::map<Handle, OpenFile> open_;
  Handle next_ = 1;
};

}  // namespace zarkoven::web
