/*
 * Tests the group rules against a fake database of groups, holidays and credentials. FakeDb keeps
 * canned answers and records every group code, holiday key and day text it is asked for. Its
 * Lookups() wraps these in GroupLookups callbacks, which also assert that the fixture's terminal 3
 * and its address reach the lookup. The fixture starts each test from a zeroed access record that
 * holds the four day-group codes and a "---" passage group. Each test then calls a rule and checks
 * the returned constant, whether the three-digit passage group was written, which lookups ran, and
 * the logged lines.
 */
#include "server/access/group_rules.h"

#include <gtest/gtest.h>

#include <map>

#include "server/access/access_test_support.h"
#include "server/access/passage_test_support.h"
#include "server/log/log_capture.h"

namespace vonel {
namespace {

using test::At;

// A database of groups and holidays: each group has one band and a result number.
struct FakeDb {
  // One group's canned answer: `result` is what the lookup returns, and `band` is copied into the
  // caller's buffer. The tests read the band as start hour, start minute, end hour, end minute:
  // 9:00 is inside {8,0,12,0} and 13:00 is outside it.
  struct Group {
    int32_t result;
    uint8_t band[4];
  };
  std::map<std::string, Group> groups;
  std::vector<std::string> group_calls;
  // Every holiday lookup returns this value. A value of 1 changes the day text sent to the
  // credential lookup, and -1 makes the credential rule give kGroupNotUsable before that lookup
  // runs.
  int32_t holiday = 0;
  std::vector<std::string> holiday_calls;
  int32_t credential_result = 1;
  std::string credential_day;
  uint8_t credential_band[4] = {8, 0, 17, 0};
  // Returned through out_laces; its first three characters become the passage group when the
  // credential rule finds the passage inside its band.
  std::string laces = "0420";

  GroupLookups Lookups() {
    GroupLookups db;
    // Every call records the group code first, so group_calls also shows lookups that failed. An
    // unknown code returns -2 and leaves the caller's band untouched.
    db.ver_grp_set = [this](int nt, std::string_view end_ip, std::string_view grupo,
                            uint8_t* band) -> int32_t {
      EXPECT_EQ(nt, 3);
      EXPECT_EQ(end_ip, "010.001.020.005");
      group_calls.emplace_back(grupo);
      auto it = groups.find(std::string(grupo));
      if (it == groups.end()) return -2;
      std::copy(it->second.band, it->second.band + 4, band);
      return it->second.result;
    };
    db.ver_feriado = [this](int, std::string_view reg, std::string_view pta) -> int32_t {
      holiday_calls.push_back(std::string(reg) + "/" + std::string(pta));
      return holiday;
    };
    // Stores the day text it receives so tests can check how the rule built it from the weekday
    // and the holiday answer.
    db.sqlver_matnodar_tcp = [this](int, std::string_view matricula, std::string_view end_ip,
                                    std::string_view dia_sem, uint8_t* band,
                                    std::string* out_laces) -> int32_t {
      EXPECT_EQ(matricula, "000100000001");
      EXPECT_EQ(end_ip, "010.001.020.005");
      credential_day = std::string(dia_sem);
      std::copy(credential_band, credential_band + 4, band);
      *out_laces = laces;
      return credential_result;
    };
    return db;
  }
};

class GroupRulesTest : public testing::Test {
 protected:
  // The passage group starts as "---" so a test can tell whether a rule overwrote it.
  GroupRulesTest() : record_(test::Zeroed<AccessRecord>()) {
    SetField(&record_, access_pos::kWeekdayGroup, "WKD");
    SetField(&record_, access_pos::kSaturdayGroup, "SAT");
    SetField(&record_, access_pos::kSundayGroup, "SUN");
    SetField(&record_, access_pos::kHolidayGroup, "HOL");
    SetField(&record_, access_pos::kPassageGroup, "---");
    query_.nt = 3;
    query_.end_ip = "010.001.020.005";
    query_.matricula = "000100000001";
    query_.plant = "P01";
  }

  // An auxiliary group: code and window.
  void SetAux(int i, const char* code, const char* from, const char* to) {
    // Auxiliary slots are 23 bytes apart, starting at kAuxGroups: the code is at offset 0, the
    // window start at 3 and the window end at 13, each end being a 10-character DDMMYYhhmm text.
    // For example, slot 2 starts at kAuxGroups + 46.
    const size_t at = access_pos::kAuxGroups + 23 * static_cast<size_t>(i);
    SetField(&record_, at, code);
    SetField(&record_, at + 3, from);
    SetField(&record_, at + 13, to);
  }

  std::string PassageGroup() const {
    return std::string(FieldText(record_, access_pos::kPassageGroup, 3));
  }

  FakeDb db_;
  AccessRecord record_;
  GroupQuery query_;
  BandMatch match_;
};

TEST_F(GroupRulesTest, DayGroupByHolidayAndWeekday) {
  struct Case {
    bool holiday;
    int weekday;
    const char* group;
  };
  // Weekday 1 selects the Sunday group, 7 the Saturday group and 2 through 6 the weekday group.
  // The holiday flag overrides the weekday.
  const Case cases[] = {
      {false, 1, "SUN"}, {false, 2, "WKD"}, {false, 6, "WKD"},
      {false, 7, "SAT"}, {true, 1, "HOL"},  // a holiday on a Sunday takes the holiday group
      {true, 4, "HOL"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayGroupCode(record_, c.holiday, c.weekday), c.group);
  }
}

TEST_F(GroupRulesTest, GroupRuleInsideWritesTheResultAsThreeDigits) {
  db_.groups["WKD"] = {42, {8, 0, 12, 0}};
  LogCapture log(LogCapture::kProcessWriters);
  // At() takes hour, minute, day, month, two-digit year and weekday. Weekday 2 selects "WKD",
  // whose band is 8:00-12:00.
  EXPECT_EQ(GroupRule(db_.Lookups(), query_, At(9, 0, 3, 6, 24, 2), &record_, &match_),
            kGroupInside);
  EXPECT_EQ(PassageGroup(), "042");
  EXPECT_EQ(match_.band_number, 1);
  EXPECT_TRUE(log.Has("\n Grupo = WKD"));

  // The passage group is reset so the outside case can show that the rule leaves it untouched.
  SetField(&record_, access_pos::kPassageGroup, "---");
  EXPECT_EQ(GroupRule(db_.Lookups(), query_, At(13, 0, 3, 6, 24, 2), &record_, &match_),
            kGroupOutside);
  EXPECT_EQ(PassageGroup(), "---");
}

TEST_F(GroupRulesTest, GroupRuleUsesTheHolidayGroupAndFailsSoftly) {
  db_.groups["HOL"] = {7, {0, 0, 23, 59}};
  query_.holiday = true;
  EXPECT_EQ(GroupRule(db_.Lookups(), query_, At(9, 0, 2, 6, 24, 1), &record_, &match_),
            kGroupInside);
  EXPECT_EQ(db_.group_calls, std::vector<std::string>{"HOL"});
  EXPECT_EQ(PassageGroup(), "007");

  // The holiday group is no longer chosen and "SUN" is missing from the database, so the lookup
  // returns -2. An empty GroupLookups, which has no callbacks, also gives kGroupNotUsable instead
  // of failing.
  query_.holiday = false;  // the Sunday group is not in the database
  EXPECT_EQ(GroupRule(db_.Lookups(), query_, At(9, 0, 2, 6, 24, 1), &record_, &match_),
            kGroupNotUsable);
  EXPECT_EQ(GroupRule(GroupLookups{}, query_, At(9, 0, 2, 6, 24, 1), &record_, &match_),
            kGroupNotUsable);
}

TEST_F(GroupRulesTest, AuxiliaryGroupsAreTriedInOrderFirstInsideWins) {
  // AA1 is within its date window but 9:00 falls outside its band, so the rule moves on. AA2 holds
  // the passage and ends the search, so AA3 is never looked up.
  db_.groups["AA1"] = {1, {14, 0, 15, 0}};  // holds the window, outside its band
  db_.groups["AA2"] = {2, {8, 0, 18, 0}};   // inside
  db_.groups["AA3"] = {3, {8, 0, 18, 0}};
  SetAux(0, "AA1", "0106240000", "3006242359");
  SetAux(1, "AA2", "0106240000", "3006242359");
  SetAux(2, "AA3", "0106240000", "3006242359");
  LogCapture log(LogCapture::kProcessWriters);
  EXPECT_EQ(AuxiliaryGroupRule(db_.Lookups(), query_, At(9, 0, 3, 6, 24), &record_, &match_),
            kGroupInside);
  EXPECT_EQ(db_.group_calls, (std::vector<std::string>{"AA1", "AA2"}));
  EXPECT_EQ(PassageGroup(), "002");
  // One pair of log lines for each slot tried: interval 1 means the window holds the passage, and
  // grupo_ok is 2 for outside the band and 1 for inside.
  const std::vector<std::string> expected = {"i = 0, interv = 1", " grupo_ok = 2",
                                             "i = 1, interv = 1", " grupo_ok = 1"};
  EXPECT_EQ(log.lines(), expected);
}

TEST_F(GroupRulesTest, AuxiliaryWindowsMustHoldThePassage) {
  db_.groups["AA1"] = {1, {8, 0, 18, 0}};
  db_.groups["AA2"] = {2, {14, 0, 15, 0}};
  const PassageTime t = At(9, 0, 3, 6, 24);
  struct Case {
    const char* from;
    const char* to;
    bool holds;
  };
  // The passage is 03/06/24 at 09:00. A window that fails to hold it, including one with a zero
  // end, is rejected before any group lookup. The last case holds only if year 99 is taken as
  // earlier than year 50, so the two-digit years are not compared as plain digits.
  const Case cases[] = {
      {"0306240900", "0306240900", true},   // both ends included
      {"0306240901", "3006242359", false},  // not started yet
      {"0106240000", "0306240859", false},  // already over
      {"0000000000", "3006242359", false},  // a zero end
      {"0106240000", "0000000000", false}, {"3006240000", "0106240000", false},  // start after end
      {"0101990000", "0101500000", true},                                        // 1999 to 2050
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "-" + c.to);
    db_.group_calls.clear();
    SetAux(0, "AA1", c.from, c.to);
    // Slots 1 and 2 have zero windows, so only slot 0 can reach the lookup, and the size of
    // group_calls shows whether it did.
    SetAux(1, "AA2", "0000000000", "0000000000");
    SetAux(2, "AA2", "0000000000", "0000000000");
    EXPECT_EQ(AuxiliaryGroupRule(db_.Lookups(), query_, t, &record_, &match_),
              c.holds ? kGroupInside : kGroupNotUsable);
    EXPECT_EQ(db_.group_calls.size(), c.holds ? 1u : 0u);
  }
}

// An unknown code in slot 0 counts as not usable, and slot 1 is then found outside its band. The
// combined answer is kGroupOutside, not kGroupNotUsable.
TEST_F(GroupRulesTest, AuxiliaryOutsideOnlyGivesTwo) {
  db_.groups["AA2"] = {2, {14, 0, 15, 0}};
  SetAux(0, "AA9", "0106240000", "3006242359");  // not in the database: 0
  SetAux(1, "AA2", "0106240000", "3006242359");  // outside: 2
  SetAux(2, "AA2", "0000000000", "0000000000");
  EXPECT_EQ(AuxiliaryGroupRule(db_.Lookups(), query_, At(9, 0, 3, 6, 24), &record_, &match_),
            kGroupOutside);
}

TEST_F(GroupRulesTest, CredentialTerminalRuleDayTypes) {
  LogCapture log(LogCapture::kProcessWriters);
  // The passage is 04/06/24 at 09:00, weekday 3, and the credential band is 8:00-17:00, so the
  // passage is inside.
  EXPECT_EQ(CredentialTerminalRule(db_.Lookups(), query_, At(9, 0, 4, 6, 24, 3), &record_, &match_),
            kGroupInside);
  // The holiday lookup key is the passage date as DDMMYY together with the query's plant.
  EXPECT_EQ(db_.holiday_calls, std::vector<std::string>{"040624/P01"});
  EXPECT_EQ(db_.credential_day, "33");
  EXPECT_EQ(PassageGroup(), "042");  // the first three characters of cLaces
  EXPECT_TRUE(log.Has("**************** VERIFICA (MATRICULA X NODAR) ******************"));

  db_.holiday = 1;
  SetField(&record_, access_pos::kPassageGroup, "---");
  // Now 18:00 is past the credential band and the holiday lookup answers 1, which changes the day
  // text. The passage group keeps its reset value.
  EXPECT_EQ(
      CredentialTerminalRule(db_.Lookups(), query_, At(18, 0, 4, 6, 24, 3), &record_, &match_),
      kGroupOutside);
  EXPECT_EQ(db_.credential_day, "83");
  EXPECT_EQ(PassageGroup(), "---");
}

TEST_F(GroupRulesTest, CredentialTerminalRuleFailedLookupsGiveZero) {
  // A negative holiday answer stops the rule before the credential lookup, which is why
  // credential_day stays empty.
  db_.holiday = -1;
  EXPECT_EQ(CredentialTerminalRule(db_.Lookups(), query_, At(9, 0, 4, 6, 24, 3), &record_, &match_),
            kGroupNotUsable);
  EXPECT_TRUE(db_.credential_day.empty());
  db_.holiday = 0;
  // A credential lookup that returns 0 also makes the rule give kGroupNotUsable.
  db_.credential_result = 0;
  EXPECT_EQ(CredentialTerminalRule(db_.Lookups(), query_, At(9, 0, 4, 6, 24, 3), &record_, &match_),
            kGroupNotUsable);
}

}  // namespace
}  // namespace vonel
