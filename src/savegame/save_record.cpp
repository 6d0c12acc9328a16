#include "savegame/save_record.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "console/numbers.h"

namespace zarkoven {
namespace {

constexpr int kFirstArmorId = 13;
constexpr int kLastArmorId = 21;
constexpr int kFirstShieldId = 22;
constexpr int kLastShieldId = kItemCount;

// A number that does not fit its field cannot arise in play; it is stored at
// the field's nearest limit (a NaN as 0) so that the conversion stays defined.
template <typename Int>
Int fieldValue(float value) {
  const double whole = roundHalfEven(value);
  if (std::isnan(whole)) return 0;
  return static_cast<Int>(std::clamp(whole, static_cast<double>(std::numeric_limits<Int>::min()),
                                     static_cast<double>(std::numeric_limits<Int>::max())));
}

class Writer {
 public:
  explicit Writer(SaveBytes& bytes) : bytes_(bytes) {}
  void put16(std::int16_t value) { putBytes(static_cast<std::uint16_t>(value), 2); }
  void put32(std::uint32_t value) { putBytes(value, 4); }
  void putText(const std::array<char, 12>& text) {
    for (char c : text) bytes_[at_++] = static_cast<std::uint8_t>(c);
  }

 private:
  void putBytes(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes_[at_++] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  SaveBytes& bytes_;
  std::size_t at_ = 0;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t, kSaveRecordSize> bytes) : bytes_(bytes) {}
  std::int16_t get16() { return static_cast<std::int16_t>(getBytes(2)); }
  std::uint32_t get32() { return getBytes(4); }
  std::array<char, 12> getText() {
    std::array<char, 12> text;
    for (char& c : text) c = static_cast<char>(bytes_[at_++]);
    return text;
  }

 private:
  std::uint32_t getBytes(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value |= std::uint32_t{bytes_[at_++]} << (8 * i);
    return value;
  }
  std::span<const std::uint8_t, kSaveRecordSize> bytes_;
  std::size_t at_ = 0;
};

bool within(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

SaveRecord saveRecordOf(const HeroState& hero) {
  SaveRecord record;
  std::copy(kSaveTag.begin(), kSaveTag.end(), record.magic.begin());
  record.level = fieldValue<std::int16_t>(hero.level);
  record.exp = fieldValue<std::int32_t>(hero.exp);
  record.money = fieldValue<std::int32_t>(hero.money);
  record.weaponId = fieldValue<std::int16_t>(hero.weaponId);
  record.armorId = fieldValue<std::int16_t>(hero.armorId);
  record.shieldId = fieldValue<std::int16_t>(hero.shieldId);
  record.hp = fieldValue<std::int16_t>(hero.hp);
  record.kalvinarCount = fieldValue<std::int16_t>(hero.kalvinarCount);
  record.sorbelCount = fieldValue<std::int16_t>(hero.sorbelCount);
  record.glavineCount = fieldValue<std::int16_t>(hero.glavineCount);
  record.bossDefeated = fieldValue<std::int16_t>(hero.bossDefeated);
  return record;
}

SaveBytes encodeSaveRecord(const SaveRecord& record) {
  SaveBytes bytes{};
  Writer out(bytes);
  out.putText(record.magic);
  out.put16(record.level);
  out.put32(static_cast<std::uint32_t>(record.exp));
  out.put32(static_cast<std::uint32_t>(record.money));
  out.put16(record.weaponId);
  out.put16(record.armorId);
  out.put16(record.shieldId);
  out.put16(record.hp);
  out.put16(record.kalvinarCount);
  out.put16(record.sorbelCount);
  out.put16(record.glavineCount);
  out.put32(std::bit_cast<std::uint32_t>(record.playTime));
  out.put16(record.bossDefeated);
  return bytes;
}

SaveRecord decodeSaveRecord(std::span<const std::uint8_t, kSaveRecordSize> bytes) {
  Reader in(bytes);
  SaveRecord record;
  record.magic = in.getText();
  record.level = in.get16();
  record.exp = static_cast<std::int32_t>(in.get32());
  record.money = static_cast<std::int32_t>(in.get32());
  record.weaponId = in.get16();
  record.armorId = in.get16();
  record.shieldId = in.get16();
  record.hp = in.get16();
  record.kalvinarCount = in.get16();
  record.sorbelCount = in.get16();
  record.glavineCount = in.get16();
  record.playTime = std::bit_cast<float>(in.get32());
  record.bossDefeated = in.get16();
  return record;
}

bool hasCurrentTag(const SaveRecord& record) {
  return std::equal(kSaveTag.begin(), kSaveTag.end(), record.magic.begin(), record.magic.end());
}

bool couldComeFromPlay(const SaveRecord& record, const GameTables& tables) {
  if (!within(record.level, 1, kTopLevel)) return false;
  return within(record.weaponId, 1, kWeaponCount) &&
         within(record.armorId, kFirstArmorId, kLastArmorId) &&
         (record.shieldId == 0 || within(record.shieldId, kFirstShieldId, kLastShieldId)) &&
         record.hp >= 1 && record.hp <= tables.levels[record.level].maxHp &&
         record.kalvinarCount >= 0 && record.sorbelCount >= 0 && record.glavineCount >= 0 &&
         record.exp >= 0 && record.money >= 0 && within(record.bossDefeated, 0, 1) &&
         std::isfinite(record.playTime) && record.playTime >= 0;
}

HeroState heroOf(const SaveRecord& record) {
  HeroState hero;
  hero.level = record.level;
  hero.exp = static_cast<float>(record.exp);
  hero.money = static_cast<float>(record.money);
  hero.weaponId = record.weaponId;
  hero.armorId = record.armorId;
  hero.shieldId = record.shieldId;
  hero.hp = record.hp;
  hero.kalvinarCount = record.kalvinarCount;
  hero.sorbelCount = record.sorbelCount;
  hero.glavineCount = record.glavineCount;
  hero.bossDefeated = record.bossDefeated;
  return hero;
}

}  // namespace zarkoven
