/*
 * Tests the date rules in tables, with At(hour, minute, day, month, year) building the BCD passage
 * time. ValidityRule is checked for its field order, its year widening and its logged lines. The
 * restriction period is checked for included ends, zero and reversed periods, the message date for
 * every result class, DecideMessage for its counter handling, and the anti-double rule for its
 * minute arithmetic.
 */
#include "server/access/date_rules.h"

#include <gtest/gtest.h>

#include "server/access/access_test_support.h"
#include "server/access/passage_test_support.h"
#include "server/log/log_capture.h"

namespace vonel {
namespace {

using test::At;

TEST(ValidityRuleTest, ComparesYearMonthDayHourMinute) {
  struct Case {
    const char* validity;
    PassageTime t;
    int valid;
  };
  // A later month loses to nothing earlier: the 16/05 passage is still valid against 15/06,
  // because the month decides before the day. The all-zero text has year 00 (2000), so a passage
  // in 24 has expired.
  const Case cases[] = {
      {"3112122359", At(23, 59, 31, 12, 12), 1},  // the last valid minute
      {"3112122359", At(0, 0, 1, 1, 13), 0},      // the first expired one
      {"3112122359", At(23, 58, 31, 12, 12), 1}, {"1506241200", At(12, 1, 15, 6, 24), 0},
      {"1506241200", At(11, 0, 16, 5, 24), 1},  // earlier month wins over later day
      {"0101500000", At(0, 0, 1, 1, 49), 1},    // year 50 is 2050
      {"0101500000", At(0, 0, 1, 1, 99), 1},    // and later than 1999
      {"0101510000", At(0, 0, 1, 1, 0), 0},     // year 51 is 1951
      {"0000000000", At(0, 0, 1, 1, 24), 0},    // a zero date has expired
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.validity);
    EXPECT_EQ(ValidityRule(c.validity, c.t), c.valid);
  }
}

// The first log line uses %2d, so single digits print space-padded. The per-field lines use %02d
// and stop at the first difference, here minute 01 against 00.
TEST(ValidityRuleTest, LogsTheValidityThenEachComparedField) {
  LogCapture log(LogCapture::kProcessWriters);
  EXPECT_EQ(ValidityRule("1506241200", At(12, 1, 15, 6, 24)), 0);
  const std::vector<std::string> expected = {
      "Data_rec = 15  6 24 12  0 ",
      "em data_val :",
      "valor I = 0, data_atu = 24, data_rec = 24",
      "valor I = 1, data_atu = 06, data_rec = 06",
      "valor I = 2, data_atu = 15, data_rec = 15",
      "valor I = 3, data_atu = 12, data_rec = 12",
      "valor I = 4, data_atu = 01, data_rec = 00",
  };
  EXPECT_EQ(log.lines(), expected);
}

TEST(RestrictionPeriodRuleTest, InsideWhenBetweenStartAndEnd) {
  struct Case {
    const char* start;
    const char* end;
    PassageTime t;
    int inside;
  };
  // "011299" to "310150" spans 01/12/1999 to 31/01/2050, so 01/01/00 (2000) is inside.
  const Case cases[] = {
      {"010624", "300624", At(8, 0, 1, 6, 24), 1},  // both ends included
      {"010624", "300624", At(23, 59, 30, 6, 24), 1},
      {"010624", "300624", At(0, 0, 31, 5, 24), 0},  // before the start
      {"010624", "300624", At(0, 0, 1, 7, 24), 0},   // after the end
      {"000000", "311299", At(0, 0, 1, 7, 24), 0},   // a zero start is never in force
      {"010624", "000000", At(0, 0, 2, 6, 24), 0},
      {"011299", "310150", At(0, 0, 1, 1, 0), 1},    // 1999 to 2050
      {"300624", "010624", At(0, 0, 15, 6, 24), 0},  // reversed period
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + "-" + c.end);
    EXPECT_EQ(RestrictionPeriodRule(c.start, c.end, c.t), c.inside);
  }
}

TEST(MessageDateRuleTest, EveryDayTodayOtherDayOrMalformed) {
  const PassageTime t = At(10, 0, 1, 2, 12);
  struct Case {
    const char* date;
    int result;
  };
  // "000112" and "010012" fail the "01" lower bound. "0102" is shorter than six characters and
  // fails the length check.
  const Case cases[] = {
      {"999999", kMessageEveryDay},  {"010212", kMessageToday},     {"020212", kMessageOtherDay},
      {"010213", kMessageOtherDay},  {"320112", kMessageMalformed}, {"000112", kMessageMalformed},
      {"011312", kMessageMalformed}, {"010012", kMessageMalformed}, {"01019A", kMessageMalformed},
      {"  0212", kMessageMalformed}, {"0102", kMessageMalformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(MessageDateRule(c.date, t), c.result);
  }
}

TEST(MessageDisplayTest, ByMessageDateAndCounter) {
  struct Case {
    int date_result;
    int counter;
    bool show, decrement;
  };
  // The every-day result shows even with counter 0 and never decrements. Another day never shows
  // whatever the counter.
  const Case cases[] = {
      {kMessageEveryDay, 0, true, false},   {kMessageEveryDay, 5, true, false},
      {kMessageToday, 0, false, false},     {kMessageToday, 2, true, true},
      {kMessageMalformed, 0, false, false}, {kMessageMalformed, 1, true, true},
      {kMessageOtherDay, 3, false, false},
  };
  for (const Case& c : cases) {
    const MessageDisplay d = DecideMessage(c.date_result, c.counter);
    EXPECT_EQ(d.show, c.show) << c.date_result << "/" << c.counter;
    EXPECT_EQ(d.decrement, c.decrement) << c.date_result << "/" << c.counter;
  }
}

// With 120 minutes from 12:00 the passage is allowed from 14:00, so 13:59 gives 0, and midnight
// the next day gives 1. A passage on the day before the stored one gives 0.
TEST(AntiDoubleRuleTest, OverAtTheStoredTimePlusTheSetting) {
  RegisHA ha = test::Zeroed<RegisHA>();
  SetField(&ha, regisha_pos::kAntiDouble, "150624120000");
  EXPECT_EQ(AntiDoubleRule(ha, 5, At(12, 4, 15, 6, 24)), 0);
  EXPECT_EQ(AntiDoubleRule(ha, 5, At(12, 5, 15, 6, 24)), 1);
  EXPECT_EQ(AntiDoubleRule(ha, 120, At(13, 59, 15, 6, 24)), 0);
  EXPECT_EQ(AntiDoubleRule(ha, 120, At(0, 0, 16, 6, 24)), 1);
  EXPECT_EQ(AntiDoubleRule(ha, 5, At(23, 0, 14, 6, 24)), 0);  // an earlier passage

  // "010106000000" marks no earlier passage: always over.
  SetField(&ha, regisha_pos::kAntiDouble, regisha_pos::kNoAntiDouble);
  // From that stored 01/01/06 00:00, 30 minutes is not yet over at 00:00 that day. By 08:00 on
  // 02/01/06 it is.
  EXPECT_EQ(AntiDoubleRule(ha, 30, At(0, 0, 1, 1, 6)), 0);
  EXPECT_EQ(AntiDoubleRule(ha, 30, At(8, 0, 2, 1, 6)), 1);
}

}  // namespace
}  // namespace vonel
