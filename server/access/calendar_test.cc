/*
 * Tests the calendar helpers through their public calls: the two-digit year rule, reading date
 * texts and passage times, day and minute differences taken as first minus second, day arithmetic
 * across months and years, the mktime-style carrying of out-of-range fields, the Sunday-based
 * weekday and the not-earlier comparison of date-time texts.
 */
#include "server/access/calendar.h"

#include <gtest/gtest.h>

#include "server/access/access_test_support.h"
#include "server/access/passage_test_support.h"

namespace vonel {
namespace {

using test::At;

TEST(CalendarTest, YearRuleSplitsAtFiftyOne) {
  EXPECT_EQ(FullYear(0), 2000);
  EXPECT_EQ(FullYear(50), 2050);
  EXPECT_EQ(FullYear(51), 1951);
  EXPECT_EQ(FullYear(99), 1999);
  // Year 50 is later than year 99, year 51 earlier than year 0.
  EXPECT_EQ(NotEarlier("0101990000", "0101500000"), 1);
  EXPECT_EQ(NotEarlier("0101000000", "0101510000"), 0);
}

TEST(CalendarTest, ParsesDateTextsAndPassageTimes) {
  const CivilTime c = ParseDateTimeText("3112122359");
  EXPECT_EQ(c.year, 2012);
  EXPECT_EQ(c.month, 12);
  EXPECT_EQ(c.day, 31);
  EXPECT_EQ(c.hour, 23);
  EXPECT_EQ(c.minute, 59);
  EXPECT_EQ(ParseDateText("010251").year, 1951);

  // At's arguments run hour, minute, day, month, year, so 07:05 on 09/03/24 gives minute of day 7
  // * 60 + 5 = 425.
  const PassageTime t = At(7, 5, 9, 3, 24);
  EXPECT_EQ(PassageDateText(t), "090324");
  EXPECT_EQ(PassageDateTimeText(t), "0903240705");
  EXPECT_EQ(PassageMinuteOfDay(t), 425);
  EXPECT_EQ(DateTimeText(PassageCivil(t)), "0903240705");
}

TEST(CalendarTest, DifferencesAreFirstMinusSecond) {
  struct Case {
    const char* a;
    const char* b;
    int64_t days;
    int64_t minutes;
  };
  // Days compare dates only, so 29/02/24 23:30 to 01/03/24 00:30 is 1 day but 60 minutes.
  // 01/01/1951 to 01/01/2051 is 36525 days (25 leap years), so 31/12/2050 lies 36524 days later.
  const Case cases[] = {
      {"0101130000", "3112122359", 1, 1},  // across the year
      {"3112122359", "0101130000", -1, -1},
      {"0103240030", "2902242330", 1, 60},  // leap day
      {"0103230030", "2802232330", 1, 60},
      {"0101510000", "3112500000", -36524, -36524 * 1440},  // 1951 is before 2050
      {"1506241200", "1506240800", 0, 240},
  };
  // The trace names the pair so that a failing case can be told apart inside the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " - " + c.b);
    EXPECT_EQ(DaysBetween(ParseDateTimeText(c.a), ParseDateTimeText(c.b)), c.days);
    EXPECT_EQ(MinutesBetween(ParseDateTimeText(c.a), ParseDateTimeText(c.b)), c.minutes);
  }
}

TEST(CalendarTest, AddDaysCrossesMonthsAndYears) {
  EXPECT_EQ(DateText(AddDays(ParseDateText("010324"), -1)), "290224");
  EXPECT_EQ(DateText(AddDays(ParseDateText("311299"), 1)), "010100");
  EXPECT_EQ(DateText(AddDays(ParseDateText("010100"), -1)), "311299");
  EXPECT_EQ(DateText(AddDays(ParseDateText("280223"), 1)), "010323");
}

TEST(CalendarTest, OutOfRangeFieldsCarryLikeMktime) {
  // 00/00/00 is 30 November 1999: day 0 of month 0 of 2000.
  EXPECT_EQ(DateText(AddDays(ParseDateText("000000"), 0)), "301199");
  // Day 32 of January is 1 February; month 13 is January of the next year.
  EXPECT_EQ(DateText(AddDays(ParseDateText("320124"), 0)), "010224");
  EXPECT_EQ(DateText(AddDays(ParseDateText("011324"), 0)), "010125");
  // Blanks and other non-digits read as 0.
  EXPECT_EQ(DateText(AddDays(ParseDateText("  0124"), 0)), "311223");
}

TEST(CalendarTest, WeekdayRunsSundayToSaturday) {
  // 1 January 1970, day number 0, was a Thursday, which is 5 on the 1 (Sunday) to 7 (Saturday)
  // scale.
  EXPECT_EQ(WeekdayOf(ParseDateText("010170")), 5);  // Thursday
  EXPECT_EQ(WeekdayOf(ParseDateText("170324")), 1);  // Sunday
  EXPECT_EQ(WeekdayOf(ParseDateText("160324")), 7);  // Saturday
  EXPECT_EQ(WeekdayOf(ParseDateText("010651")), 6);  // Friday, 1951
}

// The result is 1 when the second text is equal or later. The last case shows the year deciding
// before the day and month: year 24 beats year 23.
TEST(CalendarTest, NotEarlierComparesFieldByField) {
  EXPECT_EQ(NotEarlier("1506241200", "1506241200"), 1);
  EXPECT_EQ(NotEarlier("1506241200", "1506241201"), 1);
  EXPECT_EQ(NotEarlier("1506241200", "1506241159"), 0);
  EXPECT_EQ(NotEarlier("1506241200", "1406242359"), 0);
  EXPECT_EQ(NotEarlier("3112230000", "0101240000"), 1);
}

}  // namespace
}  // namespace vonel
