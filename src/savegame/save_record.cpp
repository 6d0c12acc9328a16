// SPDX-License-Identifier: GPL-2.0-or-later
#include "savegame/save_record.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "console/numbers.h"
#include "platform/bits.h"

namespace zarkoven {
namespace {

// Converts between the hero's state, a SaveRecord and the 42 bytes of the save file, and decides
// whether a file's bytes may be loaded. One table, kFields, drives both directions and the range
// checks, so a hero field is described in one place; the tag and the play time are handled beside
// it. Saving goes through saveRecordOf and encodeSaveRecord. Loading goes through judgeSave, which
// decodes before it checks, and heroOf then takes the record that passed.
constexpr std::size_t kPlayTimeOffset = 36;

constexpr std::int32_t kFirstArmorId = 13;
constexpr std::int32_t kLastArmorId = 21;
constexpr std::int32_t kFirstShieldId = 22;
constexpr std::int32_t kLastShieldId = kItemCount;
constexpr std::int32_t kMostInt16 = std::numeric_limits<std::int16_t>::max();
constexpr std::int32_t kMostInt32 = std::numeric_limits<std::int32_t>::max();
// The healing counter refuses purchases from this same count on, so a bought count stays loadable.
constexpr auto kMostItems = static_cast<std::int32_t>(kMostHealingCount);

using FieldCheck = bool (*)(std::int32_t value, const SaveRecord& record, const GameTables& tables);

// One field of the record: where it lies in the file, its width in bytes, the
// hero's number it keeps and the values a game can reach.
struct SaveField {
  std::size_t offset;
  // Either 2 or 4: fieldValue and decodeSaveRecord treat every width other than 2 as 32 bits.
  std::size_t width;
  std::int32_t SaveRecord::* stored;
  float HeroState::* hero;
  // Gets the whole record because a limit can depend on another field, as the hp limit does on the
  // level.
  FieldCheck reachable;
};

// The bounds are template arguments so that each range becomes a plain function that fits
// FieldCheck. Both ends are included.
template <std::int32_t Low, std::int32_t High>
bool within(std::int32_t value, const SaveRecord&, const GameTables&) {
  return value >= Low && value <= High;
}

bool shieldOrNone(std::int32_t value, const SaveRecord& record, const GameTables& tables) {
  return value == 0 || within<kFirstShieldId, kLastShieldId>(value, record, tables);
}

// The level is checked first, so that its row can be read here.
bool hpOfTheLevel(std::int32_t value, const SaveRecord& record, const GameTables& tables) {
  return value >= 1 && value <= tables.levels[record.level].maxHp;
}

// The level must stay ahead of hp: the checks run in this order and stop at the first failure,
// which keeps hpOfTheLevel from indexing the table with an unchecked level. Bytes 36 to 39,
// between the last item count and bossDefeated, belong to the play time.
constexpr SaveField kFields[] = {
    {12, 2, &SaveRecord::level, &HeroState::level, within<1, kTopLevel>},
    {14, 4, &SaveRecord::exp, &HeroState::exp, within<0, kMostInt32>},
    {18, 4, &SaveRecord::money, &HeroState::money, within<0, kMostInt32>},
    {22, 2, &SaveRecord::weaponId, &HeroState::weaponId, within<1, kWeaponCount>},
    {24, 2, &SaveRecord::armorId, &HeroState::armorId, within<kFirstArmorId, kLastArmorId>},
    {26, 2, &SaveRecord::shieldId, &HeroState::shieldId, shieldOrNone},
    {28, 2, &SaveRecord::hp, &HeroState::hp, hpOfTheLevel},
    {30, 2, &SaveRecord::kalvinarCount, &HeroState::kalvinarCount, within<0, kMostItems>},
    {32, 2, &SaveRecord::sorbelCount, &HeroState::sorbelCount, within<0, kMostItems>},
    {34, 2, &SaveRecord::glavineCount, &HeroState::glavineCount, within<0, kMostItems>},
    {40, 2, &SaveRecord::bossDefeated, &HeroState::bossDefeated, within<0, 1>},
};

// A number that does not fit its field cannot arise in play; it is stored at
// the field's nearest limit (a NaN as 0) so that the conversion stays defined.
std::int32_t fieldValue(float value, std::size_t width) {
  const double whole = roundHalfEven(value);
  if (std::isnan(whole)) return 0;
  // A double holds 2147483647 exactly; a float would round it up to 2147483648, which no longer
  // fits the result.
  const double most = width == 2 ? kMostInt16 : kMostInt32;
  return static_cast<std::int32_t>(std::clamp(whole, -most - 1, most));
}

void putBytes(SaveBytes& bytes, std::size_t offset, std::size_t width, std::uint32_t value) {
  // Lowest byte first: 300 in a field of width 2 is stored as 44, then 1.
  for (std::size_t i = 0; i < width; ++i)
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getBytes(std::span<const std::uint8_t, kSaveRecordSize> bytes, std::size_t offset,
                       std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= std::uint32_t{bytes[offset + i]} << (8 * i);
  return value;
}

}  // namespace

SaveRecord saveRecordOf(const HeroState& hero) {
  SaveRecord record;
  // The tag's 12 characters fill magic exactly. A longer tag would write past the array, and a
  // shorter one would never match in hasCurrentTag.
  std::copy(kSaveTag.begin(), kSaveTag.end(), record.magic.begin());
  for (const SaveField& field : kFields) {
    record.*field.stored = fieldValue(hero.*field.hero, field.width);
  }
  return record;
}

SaveBytes encodeSaveRecord(const SaveRecord& record) {
  SaveBytes bytes{};
  std::copy(record.magic.begin(), record.magic.end(), bytes.begin());
  for (const SaveField& field : kFields) {
    putBytes(bytes, field.offset, field.width, static_cast<std::uint32_t>(record.*field.stored));
  }
  putBytes(bytes, kPlayTimeOffset, 4, bitCast<std::uint32_t>(record.playTime));
  return bytes;
}

SaveRecord decodeSaveRecord(std::span<const std::uint8_t, kSaveRecordSize> bytes) {
  SaveRecord record;
  std::copy_n(bytes.begin(), record.magic.size(), record.magic.begin());
  for (const SaveField& field : kFields) {
    const std::uint32_t value = getBytes(bytes, field.offset, field.width);
    // The 16-bit cast restores the sign: bytes 255 and 255 read as 65535 and become -1, which the
    // range checks then refuse.
    record.*field.stored =
        field.width == 2 ? static_cast<std::int16_t>(value) : static_cast<std::int32_t>(value);
  }
  record.playTime = bitCast<float>(getBytes(bytes, kPlayTimeOffset, 4));
  return record;
}

bool hasCurrentTag(const SaveRecord& record) {
  return std::equal(kSaveTag.begin(), kSaveTag.end(), record.magic.begin(), record.magic.end());
}

bool couldComeFromPlay(const SaveRecord& record, const GameTables& tables) {
  for (const SaveField& field : kFields) {
    if (!field.reachable(record.*field.stored, record, tables)) return false;
  }
  // A NaN fails both comparisons, so it is refused too.
  return record.playTime >= 0 && record.playTime < kPlayTimeLimit;
}

SaveVerdict judgeSave(std::span<const std::uint8_t> bytes, const GameTables& tables) {
  // The default verdict is Invalid, which also covers the empty span passed for a file of the
  // wrong length. The check must come before first(), which needs at least 42 bytes.
  if (bytes.size() != kSaveRecordSize) return {};
  const SaveRecord record = decodeSaveRecord(bytes.first<kSaveRecordSize>());
  // The tag is judged before the numbers, so a file with another tag is reported as another
  // version even when its fields are out of range.
  if (!hasCurrentTag(record)) return {SaveVerdict::Kind::OtherVersion, record};
  if (!couldComeFromPlay(record, tables)) return {SaveVerdict::Kind::Invalid, record};
  return {SaveVerdict::Kind::Loadable, record};
}

// The play time is not part of HeroState, so the caller takes it from the record. Floats are exact
// only up to 16777216: money of 2147483647 becomes 2147483648 here, and fieldValue clamps it back
// at the next save.
HeroState heroOf(const SaveRecord& record) {
  HeroState hero;
  for (const SaveField& field : kFields)
    hero.*field.hero = static_cast<float>(record.*field.stored);
  return hero;
}

}  // namespace zarkoven
