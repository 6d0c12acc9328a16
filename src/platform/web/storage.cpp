// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/storage.h"

#include <algorithm>
#include <cerrno>

namespace zarkoven::web {
namespace {

// Keeps files as base64 text in a key-value storage. open() decodes the text into an OpenFile,
// reads and writes work on that copy from its start, and sync() or close() encodes it back through
// store(). The changed flag decides whether anything is stored, and unreadLength blocks reading
// and storing while part of the contents is unknown. A handle that is looked up and not found in
// open_ gives EBADF.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string encodeBase64(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i) group = group << 8 | (i < count ? bytes[at + i] : 0);
    for (std::size_t i = 0; i < 4; ++i) {
      // A group of count bytes fills count + 1 characters and the rest is padding: the single byte
      // 0xFF makes the group 0xFF0000 and the text "/w==".
      text += i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 63] : '=';
    }
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    std::size_t padding = 0;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char c = text[at + i];
      if (c == '=' && last && i >= 2) {
        ++padding;
        group <<= 6;
        continue;
      }
      const std::size_t value = kAlphabet.find(c);
      // A letter after padding fails here, and so does a "=" not accepted above, as the alphabet
      // lacks it.
      if (value == std::string_view::npos || padding > 0) return std::nullopt;
      group = group << 6 | static_cast<std::uint32_t>(value);
    }
    // The bits under the padding are 0 in what an encoder writes.
    if ((padding == 1 && (group & 0xFF)) || (padding == 2 && (group & 0xFFFF))) return std::nullopt;
    for (std::size_t i = 0; i < 3 - padding; ++i) {
      bytes.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * i)));
    }
  }
  return bytes;
}

StorageFiles::OpenFile* StorageFiles::fileOf(Handle handle) {
  const auto it = open_.find(handle);
  return it == open_.end() ? nullptr : &it->second;
}

int StorageFiles::open(const std::string& name, Use /*use*/, Handle& handle) {
  OpenFile file{name, {}, 0, false};
  std::size_t characters = 0;
  int error = storage_.length(name, characters);
  if (error == 0 && characters > kLongestRead) {
    // Rounds up to whole groups of four: 65 characters count as 17 groups, so 51 bytes.
    file.unreadLength = static_cast<std::int64_t>((characters + 3) / 4 * 3);
  } else if (error == 0) {
    std::string text;
    error = storage_.get(name, text);
    if (error == 0) file.bytes = decodeBase64(text).value_or(std::vector<std::uint8_t>{});
  }
  if (error && error != ENOENT) return error;
  handle = next_++;
  open_.emplace(handle, std::move(file));
  return 0;
}

int StorageFiles::length(Handle handle, std::int64_t& bytes) {
  const OpenFile* file = fileOf(handle);
  if (!file) return EBADF;
  bytes = file->size();
  return 0;
}

int StorageFiles::read(Handle handle, std::span<std::uint8_t> data, std::size_t& done) {
  done = 0;
  const OpenFile* file = fileOf(handle);
  if (!file) return EBADF;
  if (!file->wholeKnown()) return EFBIG;
  done = std::min(data.size(), file->bytes.size());
  std::copy_n(file->bytes.begin(), done, data.begin());
  return 0;
}

int StorageFiles::write(Handle handle, std::span<const std::uint8_t> data, std::size_t& done) {
  done = 0;
  OpenFile* file = fileOf(handle);
  if (!file) return EBADF;
  // Grows but never shrinks: 10 bytes written over 48 leave the last 38 in place until truncate()
  // cuts them.
  if (file->bytes.size() < data.size()) file->bytes.resize(data.size());
  std::copy(data.begin(), data.end(), file->bytes.begin());
  file->changed = true;
  done = data.size();
  return 0;
}

int StorageFiles::truncate(Handle handle, std::int64_t bytes) {
  OpenFile* file = fileOf(handle);
  if (!file) return EBADF;
  if (bytes < 0) return EINVAL;
  // Bytes never read cannot be kept.
  if (bytes > static_cast<std::int64_t>(file->bytes.size()) && !file->wholeKnown()) return EFBIG;
  file->bytes.resize(static_cast<std::size_t>(bytes));
  // With the unknown tail cut off the contents are whole, so read() and store() accept the file
  // again.
  file->unreadLength = 0;
  file->changed = true;
  return 0;
}

int StorageFiles::store(OpenFile& file) {
  if (!file.changed) return 0;
  // Holds until truncate() succeeds or a write reaches unreadLength bytes; up to then the stored
  // text stays as it is.
  if (!file.wholeKnown()) return EFBIG;
  if (int error = storage_.set(file.name, encodeBase64(file.bytes))) return error;
  // Cleared only after success, so the next sync() or close() tries a failed store again.
  file.changed = false;
  return 0;
}

int StorageFiles::sync(Handle handle) {
  OpenFile* file = fileOf(handle);
  return file ? store(*file) : EBADF;
}

int StorageFiles::close(Handle handle) {
  OpenFile* file = fileOf(handle);
  if (!file) return EBADF;
  const int error = store(*file);
  // The handle goes even when the store fails, so a retry is possible only after sync(), before
  // closing.
  open_.erase(handle);
  return error;
}

int StorageFiles::createTemporary(Handle /*beside*/, const std::string& /*prefix*/,
                                  Handle& /*temporary*/) {
  return ENOTSUP;
}

int StorageFiles::replace(Handle /*temporary*/, Handle /*target*/) { return ENOTSUP; }

int StorageFiles::discard(Handle /*temporary*/) { return ENOTSUP; }

// Succeeds where its neighbours refuse: createTemporary() makes no file, so there is nothing to
// remove.
int StorageFiles::removeLeftovers(Handle /*beside*/, const std::string& /*prefix*/) { return 0; }

int StorageFiles::syncDirectory(Handle /*beside*/) { return 0; }

}  // namespace zarkoven::web
