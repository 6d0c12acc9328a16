// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "game/game_tables.h"
#include "game/hero_state.h"

namespace zarkoven {

inline constexpr std::string_view kSaveFileName = "ZARKOVEN.SAV";
inline constexpr std::string_view kSaveTag = "ZARKOVENV1.0";
inline constexpr std::size_t kSaveRecordSize = 42;

// The one saved game: the hero and the play time. Each hero field holds the
// whole number of its 16- or 32-bit field in the file.
struct SaveRecord {
  std::array<char, 12> magic{};
  std::int32_t level = 0;
  std::int32_t exp = 0;
  std::int32_t money = 0;
  std::int32_t weaponId = 0;
  std::int32_t armorId = 0;
  std::int32_t shieldId = 0;
  std::int32_t hp = 0;
  std::int32_t kalvinarCount = 0;
  std::int32_t sorbelCount = 0;
  std::int32_t glavineCount = 0;
  float playTime = 0;
  std::int32_t bossDefeated = 0;
};

using SaveBytes = std::array<std::uint8_t, kSaveRecordSize>;

// The tag and the hero's fields, each rounded half to even; the play time is
// left for the caller to read last.
SaveRecord saveRecordOf(const HeroState& hero);

// The file's bytes: little-endian whatever the host, the play time bit for bit.
SaveBytes encodeSaveRecord(const SaveRecord& record);
SaveRecord decodeSaveRecord(std::span<const std::uint8_t, kSaveRecordSize> bytes);

bool hasCurrentTag(const SaveRecord& record);

// False for a record whose numbers no game could have reached, such as a file
// changed by hand; the screens use these numbers as table rows and draw them
// in fields of fixed width.
bool couldComeFromPlay(const SaveRecord& record, const GameTables& tables);

HeroState heroOf(const SaveRecord& record);

// What ABRIR makes of a file's bytes, wherever they come from (the save file,
// a file offered to the page): the record to load, or why there is none.
struct SaveVerdict {
  enum class Kind { Loadable, OtherVersion, Invalid };
  Kind kind = Kind::Invalid;
  SaveRecord record{};
};
SaveVerdict judgeSave(std::span<const std::uint8_t> bytes, const GameTables& tables);

}  // namespace zarkoven
