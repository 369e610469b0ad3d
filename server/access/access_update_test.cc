/*
 * Tests the access update helpers on zero-filled records. Each field is set through SetField at
 * its access_pos position, so the tests share the layout constants with the code. The summary test
 * builds its expected text in summary order, which differs from the order the fields are set: the
 * second code is set early but comes last.
 */
#include "server/access/access_update.h"

#include <gtest/gtest.h>

#include "server/access/access_test_support.h"

namespace vonel {
namespace {

TEST(AccessUpdateTest, SummaryTakesTheFieldsInOrder) {
  AccessRecord r = test::Zeroed<AccessRecord>();
  SetField(&r, access_pos::kMatricula, "000100000001");
  SetField(&r, access_pos::kStatus, "0");
  SetField(&r, access_pos::kPosition, "03");
  SetField(&r, access_pos::kPassageGroup, "042");
  SetField(&r, access_pos::kSecondCode, "P01");
  SetField(&r, access_pos::kLastPassageDate, "040624");
  SetField(&r, access_pos::kLastPassageTime, "0805");
  SetField(&r, access_pos::kLastTerminal, "010.001.020.005");
  SetField(&r, access_pos::kMealTaken, "10406241100");
  SetField(&r, access_pos::kMessageCounter, "02");
  const char* credits[] = {"11", "12", "13", "14", "15", "16"};
  // The intervals are six characters apart, matching positions 357, 363 and onward.
  for (size_t k = 0; k < 6; ++k) SetField(&r, access_pos::kIntervals + 6 * k, credits[k]);
  SetField(&r, access_pos::kLastIntervalPassage, "0406240805");

  // The parts are 12+1+2+3+6+4+15+11+2+12+10+3 = 81 characters.
  const std::string expected = std::string("000100000001") + "0" + "03" + "042" + "040624" +
                               "0805" + "010.001.020.005" + "10406241100" + "02" + "111213141516" +
                               "0406240805" + "P01";
  EXPECT_EQ(expected.size(), kAccessSummarySize);
  EXPECT_EQ(AccessSummary(r), expected);
}

TEST(AccessUpdateTest, DateTimeSummaryIsRegisHAFrom12) {
  RegisHA ha = test::Zeroed<RegisHA>();
  SetField(&ha, 0, "ABCDEFGHIJKL");
  SetField(&ha, 60, "010106000000");
  const std::string dthora = DateTimeSummary(ha);
  EXPECT_EQ(dthora.size(), 60u);
  // RegisHA 0-11 lies outside the slice, so the first 12 result characters are RegisHA 12-23,
  // still '0'.
  EXPECT_EQ(dthora.substr(0, 12), "000000000000");
  // Result offset 48 is RegisHA position 60, the anti-double field.
  EXPECT_EQ(dthora.substr(48), "010106000000");
}

TEST(AccessUpdateTest, CountersStopAtZero) {
  AccessRecord r = test::Zeroed<AccessRecord>();
  SetField(&r, access_pos::kMessageCounter, "02");
  ConsumeMessageUnit(&r);
  EXPECT_EQ(FieldText(r, access_pos::kMessageCounter, 2), "01");
  ConsumeMessageUnit(&r);
  // The third call meets "00" and leaves it unchanged.
  ConsumeMessageUnit(&r);
  EXPECT_EQ(FieldText(r, access_pos::kMessageCounter, 2), "00");

  SetField(&r, access_pos::kIntervals + 6 * 2, "10");
  ConsumeIntervalCredit(&r, 2);
  EXPECT_EQ(FieldText(r, access_pos::kIntervals + 6 * 2, 2), "09");
  ConsumeIntervalCredit(&r, 0);
  EXPECT_EQ(FieldText(r, access_pos::kIntervals, 2), "00");
  ConsumeIntervalCredit(&r, 6);  // no such interval: nothing changes
  // Index 6 would start at 357 + 36 = 393, the last interval passage field, which must still read
  // "00".
  EXPECT_EQ(FieldText(r, access_pos::kLastIntervalPassage, 2), "00");
}

TEST(AccessUpdateTest, PositionAndAntiDoubleFields) {
  EXPECT_EQ(PositionAfterPassage(4, false), "04");
  EXPECT_EQ(PositionAfterPassage(4, true), "03");
  EXPECT_EQ(PositionAfterPassage(0, true), "00");
  EXPECT_EQ(PositionAfterPassage(12, false), "12");

  // A tempoantid of 0 wins even under anti-double control.
  EXPECT_EQ(AntiDoubleText(0, '1', "0406240805"), "010106000000");
  EXPECT_EQ(AntiDoubleText(5, '0', "0406240805"), "010106000000");
  EXPECT_EQ(AntiDoubleText(5, '1', "0406240805"), "040624080500");
}

}  // namespace
}  // namespace vonel
