/*
 * Tests the identification checks and the decision together, from fake lookups and a default
 * person whose checks all hold, which gives decision 16. Each test changes the person, the request
 * or the lookups, runs RunIdentificationChecks and then DecideIdentification with PIN offset 17,
 * and checks the decision code, status1/status2, lookup calls or fields written back. Cases in a
 * loop rebuild all three objects so that no change leaks into the next case.
 */
#include "server/access/identification_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "server/access/decision_test_support.h"
#include "server/log/log_capture.h"

namespace vonel {
namespace {

namespace a = access_pos;
using test::At;

// Check selection bits of I (byte 8).
constexpr uint8_t kPosition = 0x01, kPeriod = 0x02, kValidity = 0x04, kGroups = 0x08, kBand = 0x10,
                  kRestriction = 0x20, kGroupWindow = 0x80;

// Maps the selection bits to request flags. Bit 0x40 maps to nothing, and chk_function is left for
// tests to set.
void SelectChecks(TransactionRecord* tr, uint8_t checks) {
  tr->chk_position = checks & kPosition;
  tr->chk_period = checks & kPeriod;
  tr->chk_validity = checks & kValidity;
  tr->chk_groups = checks & kGroups;
  tr->chk_band = checks & kBand;
  tr->chk_restriction = checks & kRestriction;
  tr->chk_group_window = checks & kGroupWindow;
}

class IdentificationTest : public testing::Test {
 protected:
  // 0xFF & ~0x40 is 0xBF, which selects every check that SelectChecks maps.
  IdentificationTest() : tr_(test::Request(kIdIdentification)) { SelectChecks(&tr_, 0xFF & ~0x40); }

  // The decision the checks lead to.
  uint8_t Decide() {
    RunIdentificationChecks(db_.Lookups(), 0, "127.000.000.011", &tr_, &person_.access,
                            person_.regisha, log_);
    return DecideIdentification(tr_, person_.access, 17);
  }

  test::FakeLookups db_;
  test::Person person_;
  TransactionRecord tr_;
  LogCapture log_;
};

// Every check the request selects, each failing on its own: the decision names it.
TEST_F(IdentificationTest, EachSelectedCheckThatFailsGivesItsDecision) {
  struct Case {
    const char* what;
    void (*change)(test::Person&, TransactionRecord&, test::FakeLookups&);
    uint8_t decision;
  };
  // Each case sets one failure on top of the default person, and the decision code names the check
  // that failed. With no change the decision is 16.
  const Case cases[] = {
      {"all hold", [](test::Person&, TransactionRecord&, test::FakeLookups&) {}, 16},
      {"validity",
       [](test::Person& p, TransactionRecord&, test::FakeLookups&) {
         p.Set(a::kValidityEnd, "0306242359");
       },
       17},
      {"no usable group",
       [](test::Person&, TransactionRecord&, test::FakeLookups& db) { db.group_result = -2; }, 3},
      {"position, entry into the wrong zone",
       [](test::Person& p, TransactionRecord& tr, test::FakeLookups&) {
         p.Set(a::kPositionControl, "1");
         tr.terminal_position = 5;  // the person is in zone 3: zone 4 is next
       },
       8},
      {"position, exit through the wrong zone",
       [](test::Person& p, TransactionRecord& tr, test::FakeLookups&) {
         p.Set(a::kPositionControl, "1");
         tr.terminal_position = 4;
         tr.direction = 1;
       },
       9},
      {"outside the band",
       [](test::Person& p, TransactionRecord&, test::FakeLookups&) {
         // This band slot crosses midnight, and the default passage time falls outside it, which
         // gives decision 1.
         test::SetBand(&p.access, a::kDayBands + 28 * 2, 22, 0, 6, 0);  // crosses midnight
       },
       1},
      {"restriction period",
       [](test::Person& p, TransactionRecord&, test::FakeLookups&) {
         p.Set(a::kRestrictionCheck, "1");
         p.Set(a::kRestrictionStart, "040624040624");
       },
       20},
      {"restriction flag",
       [](test::Person& p, TransactionRecord&, test::FakeLookups&) {
         p.Set(a::kRestrictionFlag, "1");
       },
       28},
      {"outside the group's bands",
       [](test::Person&, TransactionRecord&, test::FakeLookups& db) { db.group_band[0] = 11; }, 29},
      {"function",
       [](test::Person&, TransactionRecord& tr, test::FakeLookups&) {
         tr.chk_function = true;
         tr.function_code = 2;
       },
       35},
      {"PIN",
       [](test::Person&, TransactionRecord& tr, test::FakeLookups&) {
         tr.pin_present = true;
         std::memcpy(tr.pin_entered, "000002", 6);
       },
       12},
      {"vehicle expired",
       [](test::Person&, TransactionRecord& tr, test::FakeLookups& db) {
         tr.vehicle_present = true;
         db.vehicle_validity = "0101240000";
       },
       37},
      {"vehicle blocked",
       [](test::Person&, TransactionRecord& tr, test::FakeLookups& db) {
         tr.vehicle_present = true;
         db.vehicle_blocked = "1";
       },
       38},
      {"vehicle not the person's",
       [](test::Person&, TransactionRecord& tr, test::FakeLookups& db) {
         tr.vehicle_present = true;
         db.vehicle_result = 0;
       },
       36},
  };
  // The person, request, selection and lookups are all rebuilt so that each case fails on its own
  // change only.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    person_ = test::Person();
    tr_ = test::Request(kIdIdentification);
    SelectChecks(&tr_, 0xFF & ~0x40);
    db_ = test::FakeLookups();
    c.change(person_, tr_, db_);
    EXPECT_EQ(Decide(), c.decision);
  }
}

TEST_F(IdentificationTest, ChecksNotSelectedDoNotDecide) {
  person_.Set(a::kValidityEnd, "0306242359");
  db_.group_result = -2;
  person_.Set(a::kRestrictionFlag, "1");
  // With nothing selected, none of the three failures above changes the decision, and status1 is
  // 0x30 with status 0 and not listed.
  SelectChecks(&tr_, 0);
  EXPECT_EQ(Decide(), 16);
  EXPECT_EQ(tr_.status1, 0x30);
  EXPECT_TRUE(db_.calls.empty());  // no group asked for
  // The switches of the access record turn a selected check off as well.
  SelectChecks(&tr_, kValidity);
  person_.Set(a::kValidityCheck, "0");
  EXPECT_EQ(Decide(), 16);
}

TEST_F(IdentificationTest, StatusAndListDecideBeforeAnyCheck) {
  struct Case {
    uint8_t status;
    bool listed;
    uint8_t decision;
  };
  // A non-zero status decides whether or not the person is listed, as {2, true} gives the same 4
  // as {2, false}. A listed person with status 0 still gets 16.
  const Case cases[] = {{1, false, 6},  {2, false, 4}, {3, false, 5},
                        {6, false, 16}, {0, true, 16}, {2, true, 4}};
  for (const Case& c : cases) {
    tr_.status = c.status;
    tr_.listed = c.listed;
    db_.calls.clear();
    EXPECT_EQ(Decide(), c.decision) << int(c.status) << " " << c.listed;
    if (c.status != 0) {
      EXPECT_TRUE(db_.calls.empty());  // no check runs
    }
  }
  // With a status other than 0: status | 0x30 | listed x 8, and 0.
  tr_.status = 1;
  tr_.listed = true;
  Decide();
  EXPECT_EQ(tr_.status1, 0x39);
  EXPECT_EQ(tr_.status2, 0x00);
}

TEST_F(IdentificationTest, PositionAndGroupWrites) {
  // Without position control a found group makes the position unknown.
  EXPECT_EQ(Decide(), 16);
  EXPECT_EQ(FieldText(person_.access, a::kPosition, 2), "99");
  EXPECT_EQ(FieldText(person_.access, a::kPassageGroup, 3), "001");
  // Without group check the terminal's group is the group used.
  person_ = test::Person();
  person_.Set(a::kGroupCheck, "0");
  std::memcpy(tr_.terminal.default_group, "042", 3);
  EXPECT_EQ(Decide(), 16);
  EXPECT_EQ(FieldText(person_.access, a::kPassageGroup, 3), "042");
  // Unknown position never fails the position rule.
  person_ = test::Person();
  person_.Set(a::kPositionControl, "1");
  person_.Set(a::kPosition, "99");
  tr_.terminal_position = 7;
  EXPECT_EQ(Decide(), 16);
}

TEST_F(IdentificationTest, MessageByDateAndCounter) {
  person_.Set(a::kMessage, "COMPARECER AO RH");
  struct Case {
    const char* date;
    const char* counter;
    bool shown, decrement;
  };
  // The cases show the rule's outcomes: "999999" shows the message without decrementing; a date
  // matching the passage shows it only while the counter is non-zero, and then decrements; a later
  // date hides it; the malformed date is shown and decremented.
  const Case cases[] = {
      {"999999", "00", true, false},  {"040624", "00", false, false}, {"040624", "02", true, true},
      {"050624", "02", false, false}, {"320624", "01", true, true},  // malformed date
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + "/" + c.counter);
    person_.Set(a::kMessageDate, c.date);
    person_.Set(a::kMessageCounter, c.counter);
    Decide();
    EXPECT_EQ(tr_.message_present, c.shown);
    EXPECT_EQ(tr_.message_decrement, c.decrement);
    if (c.shown) {
      // The stored message field is 32 characters, so the 16-character text comes back padded with
      // 16 spaces.
      EXPECT_EQ(std::string(tr_.message), "COMPARECER AO RH" + std::string(16, ' '));
    }
  }
}

// A terminal that stamps an impossible passage time gets a decision, never a fault: the
// fields are read as the BCD nibbles give them and the calendar carries what is out of
// range.
TEST_F(IdentificationTest, MalformedPassageTimesGiveADecision) {
  struct Case {
    const char* what;
    PassageTime t;
    uint8_t decision;
  };
  // PassageTime holds hour, minute, day, month, year and weekday, the first five as BCD bytes,
  // while At() takes plain decimals. The date 32/13/49 gives the validity failure 17 instead of a
  // fault.
  const Case cases[] = {
      {"hour 25: after every band", At(25, 0, 4, 6, 24, 3), 1},
      {"minute 99 of 23h", PassageTime{0x23, 0x99, 0x04, 0x06, 0x24, 3}, 1},
      {"nibbles above 9", PassageTime{0xAB, 0xCD, 0xEF, 0xFA, 0x24, 3}, 1},
      {"day 32 of month 13 of 2049", PassageTime{0x10, 0x00, 0x32, 0x13, 0x49, 3}, 17},
      {"weekday 0: no band, meal nor group day", At(10, 0, 4, 6, 24, 0), 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tr_.passage_time = c.t;
    EXPECT_EQ(Decide(), c.decision);
  }
}

}  // namespace
}  // namespace vonel
