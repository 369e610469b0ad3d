/*
 * Checks the band arithmetic on hand-built byte arrays: the inclusive and midnight-crossing cases
 * of Inside, the first-match order of the day-band and interval rules, what they leave behind when
 * nothing matches, and the offsets of the weekday bands in an AccessRecord.
 */
#include "server/access/time_bands.h"

#include <gtest/gtest.h>

#include "server/access/access_test_support.h"
#include "server/access/passage_test_support.h"

namespace vonel {
namespace {

using test::At;

TEST(TimeBandsTest, InsideHandlesEmptyAndMidnightBands) {
  struct Case {
    int start, end, t;
    bool inside;
  };
  // Minutes of the day: 480 is 08:00, 720 is 12:00, 1320 is 22:00 and 360 is 06:00.
  const Case cases[] = {
      {480, 480, 480, false},                           // 08:00-08:00 is empty
      {480, 480, 0, false},     {480, 720, 480, true},  // both ends included
      {480, 720, 720, true},    {480, 720, 479, false},
      {480, 720, 721, false},   {1320, 360, 1410, true},  // 22:00-06:00 at 23:30
      {1320, 360, 359, true},                             // and at 05:59
      {1320, 360, 360, true},   {1320, 360, 720, false},  // not at 12:00
      {1320, 360, 1319, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "-" << c.end << " at " << c.t);
    EXPECT_EQ(Inside(c.start, c.end, c.t), c.inside);
  }
}

TEST(TimeBandsTest, FirstMatchingBandWinsAndIsRecorded) {
  uint8_t set[kBandSetSize] = {};
  // Bands 1 to 3 are 07:00-12:00, 11:00-18:00 and 22:00-06:00; bands 4 to 7 stay zero and are
  // therefore empty.
  const uint8_t bands[] = {7, 0, 12, 0, 11, 0, 18, 0, 22, 0, 6, 0};
  std::copy(std::begin(bands), std::end(bands), set);

  BandMatch m;
  // 11:30 lies in both band 1 and band 2; band 1 wins because it comes first.
  EXPECT_EQ(DayBandRule(set, At(11, 30, 1, 1, 24), &m), 0);
  EXPECT_EQ(m.band_number, 1);
  EXPECT_EQ(m.band_start, 420);
  EXPECT_EQ(m.band_end, 720);

  // 12:01 is minute 721, past band 1's end of 720.
  EXPECT_EQ(DayBandRule(set, At(12, 1, 1, 1, 24), &m), 0);
  EXPECT_EQ(m.band_number, 2);
  EXPECT_EQ(m.band_start, 660);
  EXPECT_EQ(m.band_end, 1080);

  EXPECT_EQ(DayBandRule(set, At(5, 59, 1, 1, 24), &m), 0);
  EXPECT_EQ(m.band_number, 3);

  // Outside every band: number 0, the last band's times stay.
  EXPECT_EQ(DayBandRule(set, At(19, 0, 1, 1, 24), &m), 1);
  // Start and end still hold 1320 and 360 from the 05:59 match.
  EXPECT_EQ(m.band_number, 0);
}

TEST(TimeBandsTest, EmptyBandSetNeverMatches) {
  const uint8_t set[kBandSetSize] = {};
  BandMatch m;
  m.band_number = 5;
  // Every band is 00:00-00:00, so even minute 0 misses and the preset number 5 is cleared.
  EXPECT_EQ(DayBandRule(set, At(0, 0, 1, 1, 24), &m), 1);
  EXPECT_EQ(m.band_number, 0);
}

TEST(TimeBandsTest, IntervalRuleGivesFirstHoldingIntervalOrNone) {
  uint8_t intervals[6 * 6] = {};
  // Interval 0 empty, 1 08:00-10:00, 2 09:00-12:00, 5 23:00-01:00.
  const uint8_t i1[] = {'0', '2', 8, 0, 10, 0};
  const uint8_t i2[] = {'0', '1', 9, 0, 12, 0};
  const uint8_t i5[] = {'0', '0', 23, 0, 1, 0};
  std::copy(std::begin(i1), std::end(i1), intervals + 6);
  std::copy(std::begin(i2), std::end(i2), intervals + 12);
  std::copy(std::begin(i5), std::end(i5), intervals + 30);
  // 09:30 lies in both interval 1 and interval 2, and the lower index wins; interval 0 is all zero
  // and so empty.
  EXPECT_EQ(IntervalRule(intervals, At(9, 30, 1, 1, 24)), 1);
  EXPECT_EQ(IntervalRule(intervals, At(11, 0, 1, 1, 24)), 2);
  // 00:30 and 00:00 fall inside interval 5, which crosses midnight.
  EXPECT_EQ(IntervalRule(intervals, At(0, 30, 1, 1, 24)), 5);
  EXPECT_EQ(IntervalRule(intervals, At(0, 0, 1, 1, 24)), 5);
  EXPECT_EQ(IntervalRule(intervals, At(13, 0, 1, 1, 24)), kNoInterval);
}

TEST(TimeBandsTest, WeekdayBandsSitAtTheirPositions) {
  AccessRecord r;
  // The offsets step by 28 bytes: 31, 59, and 31 + 6 × 28 = 199; the meal bands step by 4, from
  // 277 to 301.
  EXPECT_EQ(WeekdayBandSet(r, 1), r.bytes.data() + 31);
  EXPECT_EQ(WeekdayBandSet(r, 2), r.bytes.data() + 59);
  EXPECT_EQ(WeekdayBandSet(r, 7), r.bytes.data() + 199);
  EXPECT_EQ(WeekdayBandSet(r, 0), nullptr);
  EXPECT_EQ(WeekdayBandSet(r, 8), nullptr);
  EXPECT_EQ(WeekdayMealBand(r, 1), r.bytes.data() + 277);
  EXPECT_EQ(WeekdayMealBand(r, 7), r.bytes.data() + 301);
}

}  // namespace
}  // namespace vonel
