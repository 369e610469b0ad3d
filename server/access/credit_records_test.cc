// The credit records byte for byte (the debtor record of each kind, the credit log date,
// the credit copy, the benefit answer's flags) and the interval credits after a passage.
#include "server/access/credit_records.h"

#include <gtest/gtest.h>

#include <string>

#include "server/access/access_test_support.h"
#include "server/access/interval_credits.h"
#include "server/access/time_bands.h"

namespace vonel {
namespace {

namespace a = access_pos;

// 04/06/24 at 12:30, BCD.
constexpr PassageTime kNoon{0x12, 0x30, 0x04, 0x06, 0x24, 3};

// The three debt kinds share credential, time and terminal. Only kind '1' carries a table name;
// kinds '3' and '4' get 15 spaces before the kind.
TEST(CreditRecordsTest, DebtorRecordOfEachKind) {
  struct Case {
    char kind;
    const char* table;
    std::string expected;
  };
  const Case cases[] = {
      {'1', "Beneficio",
       "000100000001"
       "040624"
       "1230"
       "99"
       "127.000.000.014"
       "Beneficio      1"},
      {'3', "",
       "000100000001"
       "040624"
       "1230"
       "99"
       "127.000.000.014"
       "               3"},
      {'4', "",
       "000100000001"
       "040624"
       "1230"
       "99"
       "127.000.000.014"
       "               4"},
  };
  for (const Case& c : cases) {
    DebtorFields f;
    f.matricula = "000100000001";
    f.time = kNoon;
    f.end_ip = "127.000.000.014";
    f.benefit_table = c.table;
    f.kind = c.kind;
    const std::string r = BuildDebtorRecord(f);
    ASSERT_EQ(r.size(), kDebtorRecordSize);
    EXPECT_EQ(r[0], 55);
    EXPECT_EQ(r.substr(1, 55), c.expected) << c.kind;
    EXPECT_EQ(r[56], '\r');
  }
  // A default DebtorFields still yields a 57-byte record. Event 0x1A shows the event is written as
  // hex digits, not read as BCD.
  DebtorFields f;
  f.event = 0x1A;
  EXPECT_EQ(BuildDebtorRecord(f).substr(23, 2), "1A");
}

TEST(CreditRecordsTest, CreditLogDateCreditCopyAndBenefitFlags) {
  // The event goes last as two hex digits, so 0x0B ends the text in "0B".
  EXPECT_EQ(CreditLogDate(kNoon, 0x99), "20240604123099");
  EXPECT_EQ(CreditLogDate(kNoon, 0x0B), "2024060412300B");
  EXPECT_EQ(CreditCopy("000100000023", "01"), "00010000002301");
  EXPECT_EQ(CopyCredits("00010000002301"), 1);
  EXPECT_EQ(SpendOne("00010000002301"), "00010000002300");
  // With no credits left, SpendOne returns the copy unchanged rather than going negative.
  EXPECT_EQ(SpendOne("00010000002300"), "00010000002300");
  // Credits are decimal: 20 becomes 19, not 1F.
  EXPECT_EQ(SpendOne("00010000002320"), "00010000002319");
  // A space among the last two characters makes the copy read as 0 credits, though it has the full
  // 14 characters.
  EXPECT_EQ(CopyCredits("0001000000230 "), 0);
  EXPECT_EQ(BenefitFlags1(false, false, 0), 0x30);
  EXPECT_EQ(BenefitFlags1(true, true, 2), 0x3E);
  EXPECT_EQ(BenefitFlags1(false, true, 0), 0x34);
}

// A person with credits 02, 00 in the intervals 11:00-14:00 and 18:00-20:00, mode '1'.
AccessRecord IntervalPerson(char mode) {
  // Each interval takes 6 bytes: 2 credit digits, then a 4-byte band. So the first interval's
  // credits sit at kIntervals and the second's at kIntervals + 6. The last passage is 03/06/24
  // 10:00 at position 03, and the interval passage is blank.
  AccessRecord r = test::Zeroed<AccessRecord>();
  SetField(&r, a::kLastPassageDate, "0306241000");
  SetField(&r, a::kPosition, "03");
  SetField(&r, a::kIntervals, "02");
  test::SetBand(&r, a::kIntervals + 2, 11, 0, 14, 0);
  SetField(&r, a::kIntervals + 6, "00");
  test::SetBand(&r, a::kIntervals + 8, 18, 0, 20, 0);
  SetField(&r, a::kLastIntervalPassage, "          ");
  r.bytes[a::kCreditMode] = static_cast<uint8_t>(mode);
  return r;
}

TEST(IntervalCreditsTest, ReleasedEntryConsumesOrNamesTheDebt) {
  using K = IntervalCredit::Kind;
  struct Case {
    const char* name;
    char mode;
    PassageTime t;
    K kind;
    int index;
    char debt;
    std::string credits_after;
  };
  const PassageTime evening{0x19, 0x00, 0x04, 0x06, 0x24, 3};
  const PassageTime afternoon{0x15, 0x00, 0x04, 0x06, 0x24, 3};
  // Noon falls in 11:00-14:00, which has credit, so it consumes (02 to 01). 19:00 falls in
  // 18:00-20:00, which has 00, giving debt '3' at index 1. 15:00 is in no interval, giving debt
  // '4' and index -1. Mode '3' leaves the credits alone and notes nothing.
  const Case cases[] = {
      {"credit in its interval", '1', kNoon, K::kConsumed, 0, 0, "01"},
      {"interval without credit", '1', evening, K::kDebt, 1, '3', "02"},
      {"outside every interval", '1', afternoon, K::kDebt, -1, '4', "02"},
      {"mode 0 is counted too", '0', afternoon, K::kDebt, -1, '4', "02"},
      {"mode 3 keeps no credit", '3', afternoon, K::kNothing, -1, 0, "02"},
  };
  for (const Case& c : cases) {
    AccessRecord r = IntervalPerson(c.mode);
    const IntervalCredit ic = ReleasedIntervalEntry(&r, c.t, false, 0);
    EXPECT_EQ(ic.kind, c.kind) << c.name;
    EXPECT_EQ(ic.index, c.index) << c.name;
    EXPECT_EQ(ic.debt_kind, c.debt) << c.name;
    // Only the consumed case changes the first interval's credits.
    EXPECT_EQ(FieldText(r, a::kIntervals, 2), c.credits_after) << c.name;
  }
  // The credit the consultation found is taken whatever the time.
  AccessRecord r = IntervalPerson('1');
  // With the third argument true, the credit is consumed at 15:00 even outside every interval,
  // leaving 1.
  const IntervalCredit ic = ReleasedIntervalEntry(&r, afternoon, true, 0);
  EXPECT_EQ(ic.kind, K::kConsumed);
  EXPECT_EQ(ic.credits, 1);
}

TEST(IntervalCreditsTest, UploadedEntryBecomesTheLastPassageAndTakesItsCredit) {
  AccessRecord r = IntervalPerson('1');
  // 04/06 12:30 is later than the stored 03/06 10:00, so the upload becomes the last passage, with
  // position 99 and the uploading terminal. It also consumes a credit in 11:00-14:00.
  UploadedInterval u = UploadedIntervalEntry(&r, kNoon, "127.000.000.013");
  EXPECT_TRUE(u.newer);
  EXPECT_EQ(u.credit.kind, IntervalCredit::Kind::kConsumed);
  EXPECT_EQ(FieldText(r, a::kLastPassageDate, 10), "0406241230");
  EXPECT_EQ(FieldText(r, a::kPosition, 2), "99");
  EXPECT_EQ(FieldText(r, a::kLastTerminal, 15), "127.000.000.013");
  EXPECT_EQ(FieldText(r, a::kIntervals, 2), "01");
  EXPECT_EQ(FieldText(r, a::kLastIntervalPassage, 10), "0406241230");

  // An older upload: the last passage stays, the credit is still taken, the interval
  // passage is not moved back.
  const PassageTime earlier{0x11, 0x30, 0x04, 0x06, 0x24, 3};
  // 11:30 is before the stored 12:30, so the passage fields stay put, but the credit still drops
  // from 01 to 00.
  u = UploadedIntervalEntry(&r, earlier, "127.000.000.099");
  EXPECT_FALSE(u.newer);
  EXPECT_EQ(FieldText(r, a::kLastPassageDate, 10), "0406241230");
  EXPECT_EQ(FieldText(r, a::kLastTerminal, 15), "127.000.000.013");
  EXPECT_EQ(FieldText(r, a::kIntervals, 2), "00");
  EXPECT_EQ(FieldText(r, a::kLastIntervalPassage, 10), "0406241230");

  // No credit left: a debt of kind '3'; mode '0' notes no debt on an upload.
  u = UploadedIntervalEntry(&r, kNoon, "127.000.000.013");
  EXPECT_EQ(u.credit.kind, IntervalCredit::Kind::kDebt);
  EXPECT_EQ(u.credit.debt_kind, '3');
  // On an upload, mode '0' gives kNothing, while a released entry in mode '0' gives a debt.
  AccessRecord zero = IntervalPerson('0');
  EXPECT_EQ(UploadedIntervalEntry(&zero, kNoon, "127.000.000.013").credit.kind,
            IntervalCredit::Kind::kNothing);
}

}  // namespace
}  // namespace vonel
