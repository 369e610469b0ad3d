// The event records byte for byte: the alarm record and its codes, the input record of
// both F forms with and without item 0xC0, the on-line-state record, the collector record,
// the smart-card update record; and the date check of a pending identification.
#include "server/access/event_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vonel {
namespace {

constexpr char kIp[] = "127.000.000.011";

TEST(EventRecordsTest, AlarmCodeByInput) {
  const std::pair<uint8_t, uint8_t> cases[] = {{1, 55}, {2, 56}, {3, 57},    {4, 58},
                                               {0, 59}, {5, 59}, {0x10, 59}, {0xFF, 59}};
  for (auto [kind, code] : cases) EXPECT_EQ(AlarmCode(kind), code) << int(kind);
}

TEST(EventRecordsTest, AlarmRecordFromTheMessage) {
  const std::vector<uint8_t> e = {'E', 0x3B, 0, 0, 0, 0, 0x03, 0, 0x14, 0x35, 0x31, 0x12, 0x24};
  Emergency em;
  ASSERT_EQ(DecodeEmergency(e, &em), kMessageOk);
  const std::string r = BuildAlarmRecord(kIp, em);
  // terminal, code 57 (input 3), '1', 31/12/24 14:35, point B, four blanks.
  EXPECT_EQ(r,
            "127.000.000.01157131122414"
            "35B    ");
  EXPECT_EQ(r.size(), kAlarmRecordSize);
}

TEST(EventRecordsTest, InputRecordOfBothFormsWithAndWithoutItemC0) {
  struct Case {
    const char* name;
    std::vector<uint8_t> message;
    std::string first;
    std::string second;
  };
  // The short form: 14 bytes, one bit per input; extra byte 0x11 gives a 1 to each text.
  const std::vector<uint8_t> short_form = {'F',  0x80, 0x00, 0x01, 0xFF, 0x00, 0x00,
                                           0x31, 0x12, 0x24, 0x14, 0x35, 0x59, 0x11};
  // The long form: 9 bytes of three bits per input (input 1 = 7, input 2 = 1, input 24 =
  // 5), then the second set, date, time, the extra byte 0x10.
  std::vector<uint8_t> long_form = {'F',  0xE4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05,
                                    0x00, 0x00, 0x03, 0x31, 0x12, 0x24, 0x14, 0x35, 0x59, 0x10};
  std::vector<uint8_t> long_c0 = long_form;
  long_c0.insert(long_c0.end(), {0x33, 0xC0, 0x32});  // a byte skipped, then item 0xC0
  const std::string octal = "71" + std::string(21, '0') + "5";
  const Case cases[] = {
      {"short", short_form,
       "100000000000000000000001"
       "1"
       "0000",
       "111111110000000000000000"
       "1"
       "0000"},
      {"long", long_form,
       octal + "1"
               "0000",
       "000000000000000000000011"
       "0"
       "0000"},
      // 0xC0's byte 0x32: bits 4 and 5 (1, 1) to the first text, bits 0 and 1 (0, 1) to
      // the second, then "00".
      {"long with 0xC0", long_c0,
       octal + "1"
               "11"
               "00",
       "000000000000000000000011"
       "0"
       "01"
       "00"},
  };
  for (const Case& c : cases) {
    InputStates s;
    ASSERT_EQ(DecodeInputStates(c.message, &s), kMessageOk) << c.name;
    const std::string r = BuildInputRecord(kIp, s);
    ASSERT_EQ(r.size(), kInputRecordSize) << c.name;
    EXPECT_EQ(r.substr(0, 27), std::string(kIp) + "311224143559") << c.name;
    EXPECT_EQ(r.substr(27, 1), "0") << c.name;
    EXPECT_EQ(r.substr(28, 29), c.first) << c.name;
    EXPECT_EQ(r.substr(57, 1), "0") << c.name;
    EXPECT_EQ(r.substr(58, 29), c.second) << c.name;
  }
}

TEST(EventRecordsTest, OnlineStateRecord) {
  const std::string zeros(29, '0');
  EXPECT_EQ(BuildOnlineStateRecord(kIp, "040624100000", '1'),
            std::string(kIp) + "040624100000" + "1" + zeros + "1" + zeros);
  EXPECT_EQ(BuildOnlineStateRecord(kIp, "040624100000", '0').substr(27, 31), "0" + zeros + "1");
}

TEST(EventRecordsTest, CollectorRecord) {
  EXPECT_EQ(BuildCollectorRecord(kIp, "010.001.020.005", kCollectorTerminal, "040624100000"),
            "127.000.000.0110000010.001.020.0051040624100000100");
  const std::string server =
      BuildCollectorRecord("010.001.020.005", "010.001.020.005", kCollectorServer, "040624100000");
  EXPECT_EQ(server.size(), kCollectorRecordSize);
  EXPECT_EQ(server[34], '2');
}

TEST(EventRecordsTest, SmartUpdateRecordOfAnLReport) {
  // 17 bytes: no flag, the free count 1; the double word 300.
  const std::vector<uint8_t> l = {'L',  0x20, 0x12, 0x12, 0x31, 0x23, 0x59, 0x59, 0x00,
                                  0x00, 0x01, 0x2C, 0x04, 0x06, 0x24, 0x10, 0x30};
  CardUpdateReport rep;
  ASSERT_EQ(DecodeCardUpdateReport(l, &rep), kMessageOk);
  EXPECT_FALSE(rep.expired);
  EXPECT_EQ(rep.count, 1);
  EXPECT_EQ(BuildSmartUpdateRecord(kIp, rep),
            "20121231235959"
            "0000000300"
            "040624"
            "1030"
            "127.000.000.011"
            "0000");
}

TEST(EventRecordsTest, IdentifierDateCheck) {
  struct Case {
    const char* id;
    bool valid;
  };
  const Case cases[] = {
      {"30021312000000", false},  // 30 February
      {"29021200000000", true},   // 2012 is a leap year
      {"29021300000000", false},
      {"29020000000000", true},   // 2000 is a leap year (divisible by
                                  // 400)
      {"31041200000000", false},  // April has 30 days
      {"30041200000000", true},
      {"31121223595900", true},
      {"01131200000000", false},  // month 13
      {"00011200000000", false},  // day 0
      {"01011224000000", false},  // hour 24
      {"01011223600000", false},  // minute 60
      {"01011223006000", false},  // second 60
      {"0101122300A000", false},  // not digits
      {"0101122300", false},      // too short
  };
  for (const Case& c : cases) EXPECT_EQ(IdentifierDateValid(c.id), c.valid) << c.id;
  EXPECT_EQ(CheckedIdentifier("30021312000000", true), "01010100000000");
  EXPECT_EQ(CheckedIdentifier("30021312000000", false), "30021312000000");
  EXPECT_EQ(CheckedIdentifier("29021200000000", true), "29021200000000");
}

}  // namespace
}  // namespace vonel
