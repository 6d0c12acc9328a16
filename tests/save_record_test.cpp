// SPDX-License-Identifier: GPL-2.0-or-later
#include "savegame/save_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "console/play_clock.h"
#include "game/game_tables.h"
#include "platform/bits.h"

namespace zarkoven::testing {
namespace {

// Turns the fixed-size array into a vector, so that a mismatch can be compared with a plain list
// of bytes.
std::vector<std::uint8_t> bytesOf(const SaveRecord& record) {
  const SaveBytes bytes = encodeSaveRecord(record);
  return {bytes.begin(), bytes.end()};
}

TEST(SaveRecord, EveryFieldIsWrittenLeastSignificantByteFirst) {
  // The record starts from an empty hero because saveRecordOf() also fills in the twelve tag bytes
  // expected at the front. The values below mostly have unlike bytes, so swapped bytes or swapped
  // fields show up: -2 must come out as FE FF and 1.0f, which is 0x3F800000, as 00 00 80 3F.
  SaveRecord record = saveRecordOf({});
  record.level = -2;
  record.exp = 0x01020304;
  record.money = -1;
  record.weaponId = 0x0A0B;
  record.armorId = -32768;
  record.shieldId = 0x7F00;
  record.hp = 0x0102;
  record.kalvinarCount = 3;
  record.sorbelCount = 0x0400;
  record.glavineCount = -3;
  record.playTime = 1.0f;
  record.bossDefeated = 0x0201;
  const std::vector<std::uint8_t> expected = {
      'Z',  'A',  'R',  'K',  'O',  'V',  'E',  'N',  'V',  '1',  '.',  '0',  0xFE, 0xFF,
      0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0B, 0x0A, 0x00, 0x80, 0x00, 0x7F,
      0x02, 0x01, 0x03, 0x00, 0x00, 0x04, 0xFD, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x01, 0x02};
  EXPECT_EQ(bytesOf(record), expected);
}

TEST(SaveRecord, ReadingGivesBackEveryByte) {
  // Two patterns that put every byte value in every position between them,
  // the play time's NaN payloads and signalling bits included.
  for (int shift : {0, 128}) {
    SaveBytes bytes;
    // The cast keeps the low eight bits: byte 41 of the second pattern is 246 + 128 = 374, stored
    // as 118. Neither pattern begins with the real tag, so decoding has to keep foreign tag bytes
    // for the encoder to give back.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<std::uint8_t>(i * 6 + shift);
    EXPECT_EQ(encodeSaveRecord(decodeSaveRecord(bytes)), bytes);
  }
  SaveBytes nan{};
  nan[36] = 0x01;
  nan[38] = 0x80;
  nan[39] = 0xFF;
  // Bytes 36 to 39 hold the play time, here 01 00 80 FF, a signalling NaN. The bits are compared
  // because a NaN never equals itself; a conversion that quieted it would give 0xFFC00001.
  EXPECT_EQ(bitCast<std::uint32_t>(decodeSaveRecord(nan).playTime), 0xFF800001u);
  EXPECT_EQ(encodeSaveRecord(decodeSaveRecord(nan)), nan);
}

// Each value goes through both field widths. 32767.5 is held at 32767 in two bytes but rounds to
// the even 32768 in four. 0.49999997 catches rounding done by adding 0.5 in single precision,
// where the sum becomes 1. NaN must become 0.
TEST(SaveRecord, HeroNumbersAreRoundedHalfToEvenAndHeldInTheirFields) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    std::int16_t small;
    std::int32_t large;
  } cases[] = {
      {2.5f, 2, 2},
      {3.5f, 4, 4},
      {-2.5f, -2, -2},
      {0.49999997f, 0, 0},
      {32767.5f, 32767, 32768},
      {40000, 32767, 40000},
      {-40000, -32768, -40000},
      {3e9f, 32767, 2147483647},
      {-3e9f, -32768, -2147483647 - 1},
      {inf, 32767, 2147483647},
      {nan, 0, 0},
  };
  for (const Case& c : cases) {
    const HeroState hero{c.value, c.value, c.value, c.value, c.value, c.value,
                         c.value, c.value, c.value, c.value, c.value};
    const SaveRecord record = saveRecordOf(hero);
    SCOPED_TRACE(c.value);
    for (std::int32_t field :
         {record.level, record.weaponId, record.armorId, record.shieldId, record.hp,
          record.kalvinarCount, record.sorbelCount, record.glavineCount, record.bossDefeated}) {
      EXPECT_EQ(field, c.small);
    }
    EXPECT_EQ(record.exp, c.large);
    EXPECT_EQ(record.money, c.large);
  }
}

// Above 2^24 a float can't hold every whole number. 16777217 lies midway between 16777216 and
// 16777218, and the tie goes to the even significand, so it reads as 16777216; by the same rule
// 16777219 goes up to 16777220.
TEST(SaveRecord, LargeExperienceAndMoneyBecomeTheNearestSingle) {
  struct Case {
    std::int32_t stored;
    float read;
  } cases[] = {{16777216, 16777216.0f},
               {16777217, 16777216.0f},
               {16777219, 16777220.0f},
               {2147483647, 2147483648.0f}};
  for (const Case& c : cases) {
    SaveRecord record = saveRecordOf({});
    record.exp = c.stored;
    record.money = c.stored;
    EXPECT_EQ(heroOf(record).exp, c.read) << c.stored;
    EXPECT_EQ(heroOf(record).money, c.read) << c.stored;
  }
}

// The play-time text worked out in whole numbers, as it should read.
std::string exactPlayTime(float seconds) {
  // Only for finite times of zero or more: the cast has no defined result for NaN or infinity.
  // After it there are only integer divisions, so 3661.5 gives 01:01:01, and hours from 100 on
  // keep all their digits.
  const auto whole = static_cast<std::int64_t>(std::floor(static_cast<double>(seconds)));
  auto twoDigits = [](std::int64_t part) {
    const std::string text = std::to_string(part);
    return text.size() == 1 ? "0" + text : text;
  };
  return twoDigits(whole / 3600) + ":" + twoDigits(whole / 60 % 60) + ":" + twoDigits(whole % 60);
}

// The load refuses play times from the first one whose text is no longer
// exact; a search over every single-precision value found it, and every value
// below it gives the exact text.
TEST(SaveRecord, ThePlayTimeLimitIsTheFirstTimeTheTextGetsWrong) {
  EXPECT_NE(formatPlayTime(kPlayTimeLimit), exactPlayTime(kPlayTimeLimit));
  float t = kPlayTimeLimit;
  for (int i = 0; i < 100000; ++i) {
    // Steps to the next smaller float, so no representable time just under the limit is skipped.
    // The assertion ends the test at the first wrong text instead of reporting thousands.
    t = std::nextafter(t, 0.0f);
    ASSERT_EQ(formatPlayTime(t), exactPlayTime(t)) << t;
  }
  // Spot checks far below the stretch walked above, with fractions just short of a minute, an hour
  // and a day.
  for (float sample : {0.0f, 59.99f, 3599.5f, 86399.9f, 16777216.0f, 1e8f, 2.68e8f}) {
    EXPECT_EQ(formatPlayTime(sample), exactPlayTime(sample)) << sample;
  }
}

TEST(SaveRecord, EveryHeroReachableInPlayComesBackWhole) {
  const GameTables& tables = loadGameTables();
  const float counts[] = {0, 1, 98, 99};
  // Each amount is exactly representable as a float and fits a signed 32-bit field; 2147483520 is
  // the largest float below 2^31. Anything else would fail the exact comparison of heroes below.
  const float amounts[] = {0, 1, 16777216, 2147483520};
  int n = 0;
  for (int level = 1; level <= kTopLevel; ++level) {
    for (float hp : {1.0f, tables.levels[level].maxHp}) {
      for (int weapon = 1; weapon <= 12; ++weapon) {
        for (int armor = 13; armor <= 21; ++armor) {
          for (int shield : {0, 22, 23, 24, 25, 26, 27, 28, 29}) {
            // The counter also picks the amounts and counts, read as base-4 digits, which avoids
            // six more nested loops. For n = 27 the digits are 3, 2 and 1, giving counts of 99, 98
            // and 1.
            ++n;
            const HeroState hero{static_cast<float>(level),
                                 amounts[n % 4],
                                 amounts[(n / 4) % 4],
                                 static_cast<float>(weapon),
                                 static_cast<float>(armor),
                                 static_cast<float>(shield),
                                 hp,
                                 counts[n % 4],
                                 counts[(n / 4) % 4],
                                 counts[(n / 16) % 4],
                                 static_cast<float>(n % 2)};
            SaveRecord record = saveRecordOf(hero);
            record.playTime = static_cast<float>(n) * 0.37f;
            const SaveRecord read = decodeSaveRecord(encodeSaveRecord(record));
            ASSERT_TRUE(hasCurrentTag(read));
            ASSERT_TRUE(couldComeFromPlay(read, tables)) << n;
            // Holds only while the full HP in the level table are whole numbers that fit two
            // bytes, since the record stores no fractions.
            ASSERT_EQ(heroOf(read), hero) << n;
            ASSERT_EQ(read.playTime, record.playTime);
          }
        }
      }
    }
  }
}

TEST(SaveRecord, AFilesBytesAreJudgedAsAbrirJudgesThem) {
  const GameTables& tables = loadGameTables();
  SaveRecord good = saveRecordOf({.level = 3, .weaponId = 2, .armorId = 13, .hp = 10});
  // Set apart from the hero, which carries no play time.
  good.playTime = 61;
  const SaveBytes bytes = encodeSaveRecord(good);
  const SaveVerdict loadable = judgeSave(bytes, tables);
  EXPECT_EQ(loadable.kind, SaveVerdict::Kind::Loadable);
  EXPECT_EQ(encodeSaveRecord(loadable.record), bytes);

  SaveBytes otherVersion = bytes;
  // Byte 11 is the tag's last character, so V1.0 becomes V1.1 while the rest stays loadable: the
  // verdict must come from the tag alone.
  otherVersion[11] = '1';
  SaveBytes unreachable = bytes;
  // The low byte of the level; the high byte is already 0.
  unreachable[12] = 99;  // level 99
  const std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - 1);
  const struct {
    std::vector<std::uint8_t> bytes;
    SaveVerdict::Kind kind;
  } cases[] = {{{otherVersion.begin(), otherVersion.end()}, SaveVerdict::Kind::OtherVersion},
               {{unreachable.begin(), unreachable.end()}, SaveVerdict::Kind::Invalid},
               {shorter, SaveVerdict::Kind::Invalid},
               {{}, SaveVerdict::Kind::Invalid}};
  for (const auto& c : cases) EXPECT_EQ(judgeSave(c.bytes, tables).kind, c.kind) << c.bytes.size();
}

}  // namespace
}  // namespace zarkoven::testing
