#include "server/access/workday_rules.h"

#include <gtest/gtest.h>

#include "server/access/access_test_support.h"
#include "server/access/passage_direction.h"
#include "server/access/passage_test_support.h"
#include "server/log/log_capture.h"

namespace vonel {
namespace {

using test::At;

// Rest-rule parameters: reference date-time L, minimum rest R, tolerances A and B.
AccessRecord RestRecord(const char* last, const char* rest, const char* a, const char* b) {
  AccessRecord r = test::Zeroed<AccessRecord>();
  SetField(&r, access_pos::kWorkdayRule, "1");
  SetField(&r, access_pos::kLastExit, last);
  SetField(&r, access_pos::kMinimumRest, rest);
  SetField(&r, access_pos::kToleranceA, a);
  SetField(&r, access_pos::kToleranceB, b);
  return r;
}

TEST(WorkdayRestRuleTest, RowsOfTheRestTable) {
  const BandMatch day{480, 1020, 1};    // 08:00-17:00
  const BandMatch night{1320, 360, 1};  // 22:00-06:00
  struct Case {
    const char* name;
    BandMatch band;
    const char* last;
    const char* rest;
    const char* a;
    const char* b;
    PassageTime t;
    int fails;
    const char* log;  // the line it logs last, or "" for none
  };
  const Case cases[] = {
      // E >= S, same day: g - x < R, x from the reference time.
      {"same day ok", day, "0406240800", "660", "10", "00", At(20, 0, 4, 6, 24), 0, "Jornada OK"},
      {"same day short", day, "0406240800", "660", "10", "00", At(18, 0, 4, 6, 24), 1, "Nao Deu"},
      {"same day, no extra, boundary", day, "0406240900", "660", "10", "00", At(20, 0, 4, 6, 24), 0,
       "Jornada OK"},
      {"same day, no extra, short", day, "0406240900", "660", "10", "00", At(19, 59, 4, 6, 24), 1,
       "Nao Deu"},
      // E >= S, a later day: E - B - tN - x < R.
      {"first mark ok", day, "0306241700", "530", "10", "00", At(8, 5, 4, 6, 24), 0,
       "Primeira Marcação"},
      {"first mark late", day, "0306241700", "530", "10", "00", At(9, 0, 4, 6, 24), 1, "Nao Deu"},
      {"first mark, tolerance B", day, "0306241700", "480", "00", "61", At(9, 0, 4, 6, 24), 1,
       "Nao Deu"},
      // E < S, same day, tN <= S.
      {"night, same day, early", night, "0406240030", "000", "10", "00", At(5, 0, 4, 6, 24), 1,
       "Nao Deu"},
      // E < S, same day, tN > S, tL > S.
      {"night, both late ok", night, "0406242205", "100", "10", "00", At(23, 50, 4, 6, 24), 0,
       "Jornada OK"},
      {"night, both late short", night, "0406242205", "101", "10", "00", At(23, 50, 4, 6, 24), 1,
       "Nao Deu"},
      // E < S, same day, tN > S, tL <= S: S - B - tN - x + 1440 < R.
      {"night, reference early", night, "0406240600", "999", "10", "00", At(22, 5, 4, 6, 24), 0,
       ""},
      // E < S, the next day, tN < S: g - x < R.
      {"night, next day ok", night, "0306242230", "390", "10", "00", At(5, 0, 4, 6, 24), 0,
       "Jornada OK"},
      {"night, next day short", night, "0306242230", "391", "10", "00", At(5, 0, 4, 6, 24), 1,
       "Nao Deu"},
      // E < S, the next day, tN >= S.
      {"night, next day late", night, "0306240500", "999", "10", "00", At(22, 0, 4, 6, 24), 0, ""},
      // E < S, days apart, tN > E.
      {"night, days apart, late", night, "0106240500", "999", "10", "00", At(23, 0, 4, 6, 24), 0,
       ""},
      // E < S, days apart, tN <= E: E - B - tN < R.
      {"night, days apart, early ok", night, "0106240500", "060", "10", "00", At(5, 0, 4, 6, 24), 0,
       ""},
      {"night, days apart, early short", night, "0106240500", "061", "10", "00", At(5, 0, 4, 6, 24),
       1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log(LogCapture::kProcessWriters);
    EXPECT_EQ(WorkdayRestRule(RestRecord(c.last, c.rest, c.a, c.b), c.band, c.t), c.fails);
    if (*c.log == '\0') {
      EXPECT_TRUE(log.lines().empty());
    } else {
      ASSERT_FALSE(log.lines().empty());
      EXPECT_EQ(log.lines().back(), c.log);
    }
  }
}

TEST(WorkdayRestRuleTest, OffUnlessPosition501IsOne) {
  AccessRecord r = RestRecord("0406240800", "999", "00", "00");
  SetField(&r, access_pos::kWorkdayRule, "0");
  EXPECT_EQ(WorkdayRestRule(r, BandMatch{480, 1020, 1}, At(9, 0, 4, 6, 24)), 0);
}

class WorkdayBandRuleTest : public testing::Test {
 protected:
  WorkdayBandRuleTest()
      : record_(test::Zeroed<AccessRecord>()),
        ha_(test::Zeroed<RegisHA>()),
        novo_(test::Zeroed<Regisnovo>()) {
    // Tuesday: band 1 08:00-17:00, band 2 17:00-19:00, band 3 22:00-23:00, rest empty.
    const size_t tuesday = access_pos::kDayBands + 2 * 28;  // weekday 3
    for (size_t i = 0; i < 28; ++i) record_.bytes[tuesday + i] = 0;
    test::SetBand(&record_, tuesday, 8, 0, 17, 0);
    test::SetBand(&record_, tuesday + 4, 17, 0, 19, 0);
    test::SetBand(&record_, tuesday + 8, 22, 0, 23, 0);
    SetField(&novo_, regisnovo_pos::kWorkdayLimit, "480");
    SetField(&novo_, regisnovo_pos::kWorkdayBandRule, "1");
    SetField(&ha_, regisha_pos::kWorkdayStart, "0406240800");
  }

  int Run(uint8_t direction, PassageTime t, char check = '1') {
    return WorkdayBandRule(check, novo_, ha_, record_, direction, t, &match_);
  }

  AccessRecord record_;
  RegisHA ha_;
  Regisnovo novo_;
  BandMatch match_;
};

TEST_F(WorkdayBandRuleTest, OverlongDayMustEndInBandsTwoToSeven) {
  EXPECT_EQ(Run(kExit, At(18, 0, 4, 6, 24, 3)), 0);
  EXPECT_EQ(match_.band_number, 2);
  EXPECT_EQ(match_.band_start, 1020);
  EXPECT_EQ(match_.band_end, 1140);

  EXPECT_EQ(Run(kExit, At(22, 30, 4, 6, 24, 3)), 0);
  EXPECT_EQ(match_.band_number, 3);

  EXPECT_EQ(Run(kExit, At(20, 0, 4, 6, 24, 3)), 1);
  EXPECT_EQ(match_.band_number, 0);

  // 16:30 is 510 minutes in: band 1 holds it but does not count.
  EXPECT_EQ(Run(kExit, At(16, 30, 4, 6, 24, 3)), 1);
}

TEST_F(WorkdayBandRuleTest, OtherCasesPass) {
  match_.band_number = 1;
  EXPECT_EQ(Run(kExit, At(16, 0, 4, 6, 24, 3)), 0);       // exactly the limit
  EXPECT_EQ(Run(kEntry, At(20, 0, 4, 6, 24, 3)), 0);      // an entry
  EXPECT_EQ(Run(kExit, At(20, 0, 4, 6, 24, 0)), 0);       // weekday unknown
  EXPECT_EQ(Run(kExit, At(20, 0, 4, 6, 24, 3), '0'), 0);  // check off at the terminal
  EXPECT_EQ(match_.band_number, 1);
  SetField(&novo_, regisnovo_pos::kWorkdayBandRule, "0");  // off for the person
  EXPECT_EQ(Run(kExit, At(20, 0, 4, 6, 24, 3)), 0);
}

}  // namespace
}  // namespace vonel
