/*
 * Tests the E, F, L, 7 and T report decoders, mostly through tables whose cases are labelled with
 * SCOPED_TRACE. The builders E, LongF and L fix every byte except the ones a test varies. Each
 * test also cuts a payload one byte short to find the kMessageTooShort boundary.
 */
#include "server/protocol/message_reports.h"

#include <gtest/gtest.h>

#include "server/protocol/message_test_bytes.h"

namespace vonel {
namespace {

using namespace testing_bytes;

// 13 bytes: the point at offset 1, the kind at offset 6, and 22:10 on 29/02/24 in BCD at offsets 8
// to 12.
Bytes E(uint8_t point, uint8_t kind) {
  return Cat({T("E"), B({point, 0, 0, 0, 0, kind, 0, 0x22, 0x10, 0x29, 0x02, 0x24})});
}

TEST(EmergencyTest, PointKindAndTime) {
  struct Case {
    uint8_t point_byte, kind_byte;
    uint8_t point;
    char point_hex;
    uint8_t kind;
  };
  // The cases drop a high nibble (0xF4 gives 4) and map kinds 0, 5 and 0x14 to 5.
  const Case cases[] = {
      {0x3B, 0x03, 0x0B, 'B', 3}, {0x01, 0x01, 1, '1', 1}, {0xF4, 0x04, 4, '4', 4},
      {0x00, 0x00, 0, '0', 5},    {0x00, 0x05, 0, '0', 5}, {0x00, 0x14, 0, '0', 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "point " << int(c.point_byte) << " kind " << int(c.kind_byte));
    Emergency e;
    ASSERT_EQ(DecodeEmergency(E(c.point_byte, c.kind_byte), &e), kMessageOk);
    EXPECT_EQ(e.point, c.point);
    EXPECT_EQ(e.point_hex, c.point_hex);
    EXPECT_EQ(e.kind_byte, c.kind_byte);
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.time.hour, 0x22);
    EXPECT_EQ(e.time.minute, 0x10);
    EXPECT_EQ(e.time.day, 0x29);
    EXPECT_EQ(e.time.month, 0x02);
    EXPECT_EQ(e.time.year, 0x24);
  }
  Emergency e;
  Bytes short_e = E(1, 1);
  // 12 bytes is one below the fixed size of 13.
  short_e.pop_back();
  EXPECT_EQ(DecodeEmergency(short_e, &e), kMessageTooShort);
}

TEST(InputStatesTest, OneBitForm) {
  // 14 bytes: three state bytes, three second-state bytes, date 290224, time 134559, and extra
  // 0x11.
  const Bytes f = Cat(
      {T("F"), B({0x80, 0x00, 0x01, 0x11, 0x22, 0x33, 0x29, 0x02, 0x24, 0x13, 0x45, 0x59, 0x11})});
  ASSERT_EQ(f.size(), 14u);
  InputStates s;
  ASSERT_EQ(DecodeInputStates(f, &s), kMessageOk);
  EXPECT_FALSE(s.three_bit);
  EXPECT_EQ(s.states, B({0x80, 0x00, 0x01}));
  EXPECT_EQ(s.second, B({0x11, 0x22, 0x33}));
  EXPECT_EQ(s.date, "290224");
  EXPECT_EQ(s.time, "134559");
  EXPECT_EQ(s.extra, 0x11);
  EXPECT_FALSE(s.aux_inputs_present);
}

// 'F', 9 state bytes, 3 second bytes, date 010324, time 080030 and extra 0x10 make 20 bytes. That
// is the shortest three-bit form, and `items` follows it.
Bytes LongF(const Bytes& items) {
  return Cat({T("F"), Ramp(9, 0x10),
              B({0xA1, 0xA2, 0xA3, 0x01, 0x03, 0x24, 0x08, 0x00, 0x30, 0x10}), items});
}

TEST(InputStatesTest, ThreeBitFormAndItems) {
  InputStates s;
  ASSERT_EQ(DecodeInputStates(LongF({}), &s), kMessageOk);
  EXPECT_TRUE(s.three_bit);
  EXPECT_EQ(s.states, Ramp(9, 0x10));
  EXPECT_EQ(s.second, B({0xA1, 0xA2, 0xA3}));
  EXPECT_EQ(s.date, "010324");
  EXPECT_EQ(s.time, "080030");
  EXPECT_EQ(s.extra, 0x10);
  EXPECT_FALSE(s.aux_inputs_present);

  // Other bytes are skipped one at a time until the 0xC0 item.
  ASSERT_EQ(DecodeInputStates(LongF(B({0x00, 0xFA, 0xC0, 0x33})), &s), kMessageOk);
  EXPECT_TRUE(s.aux_inputs_present);
  EXPECT_EQ(s.aux_inputs, 0x33);
  // 0xFF ends the list before it.
  ASSERT_EQ(DecodeInputStates(LongF(B({0xFF, 0xC0, 0x33})), &s), kMessageOk);
  // s still holds 0x33 from the previous call, so a false here also shows that the record is
  // replaced whole.
  EXPECT_FALSE(s.aux_inputs_present);
}

TEST(InputStatesTest, LengthsBetweenTheFormsAreShort) {
  InputStates s;
  // Lengths 1 and 13 are below the short form, and 15 and 19 fall between the forms.
  for (size_t n : {1u, 13u, 15u, 19u}) {
    Bytes f = LongF({});
    f.resize(n);
    EXPECT_EQ(DecodeInputStates(f, &s), kMessageTooShort) << n;
  }
}

// 'L', 7 card bytes, the number 300, date 150624 and time 0930 make 17 bytes, the fixed size. The
// tail supplies the flag and the count.
Bytes L(const Bytes& tail) {
  return Cat({T("L"), B({0x31, 0x12, 0x13, 0x12, 0x00, 0x00, 0x00}), B({0x00, 0x00, 0x01, 0x2C}),
              B({0x15, 0x06, 0x24}), B({0x09, 0x30}), tail});
}

TEST(CardUpdateReportTest, OptionalFlagAndCount) {
  struct Case {
    Bytes tail;
    bool flag_present, expired, count_present;
    uint16_t count;
  };
  // The tails make lengths 17, 18, 19 and 20. When the count is absent, it keeps its default of 1.
  const Case cases[] = {
      {{}, false, false, false, 1},
      {B({0x00}), true, false, false, 1},
      {B({0x01, 0x00}), true, true, false, 1},  // 19 bytes: the count is cut, not taken
      {B({0x02, 0x01, 0x02}), true, true, true, 0x0102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << L(c.tail).size());
    CardUpdateReport r;
    ASSERT_EQ(DecodeCardUpdateReport(L(c.tail), &r), kMessageOk);
    EXPECT_EQ(r.card, "31121312000000");
    EXPECT_EQ(r.number, 300u);
    EXPECT_EQ(r.number_text, "0000000300");
    EXPECT_EQ(r.date, "150624");
    EXPECT_EQ(r.time, "0930");
    EXPECT_EQ(r.flag_present, c.flag_present);
    EXPECT_EQ(r.expired, c.expired);
    EXPECT_EQ(r.count_present, c.count_present);
    EXPECT_EQ(r.count, c.count);
  }
  CardUpdateReport r;
  Bytes big = L({});
  // Offsets 8 to 11 are the number, and all-0xFF bytes give the largest uint32.
  big[8] = big[9] = big[10] = big[11] = 0xFF;
  ASSERT_EQ(DecodeCardUpdateReport(big, &r), kMessageOk);
  EXPECT_EQ(r.number_text, "4294967295");
  Bytes short_l = L({});
  short_l.pop_back();
  EXPECT_EQ(DecodeCardUpdateReport(short_l, &r), kMessageTooShort);
}

TEST(PendingCountsTest, SecondCountNeedsBothBytes) {
  PendingCounts c;
  // Three bytes: the first count is 0x0100, which is 256.
  ASSERT_EQ(DecodePendingCounts(B({'7', 0x01, 0x00}), &c), kMessageOk);
  EXPECT_EQ(c.first, 256);
  EXPECT_FALSE(c.second_present);
  EXPECT_EQ(c.second, 1);
  // One byte of the second count is not enough to take it.
  ASSERT_EQ(DecodePendingCounts(B({'7', 0x00, 0x05, 0x00}), &c), kMessageOk);
  EXPECT_FALSE(c.second_present);
  EXPECT_EQ(c.second, 1);
  ASSERT_EQ(DecodePendingCounts(B({'7', 0x00, 0x05, 0x00, 0x09}), &c), kMessageOk);
  EXPECT_TRUE(c.second_present);
  EXPECT_EQ(c.second, 9);
  // Two bytes is below the fixed size of 3.
  EXPECT_EQ(DecodePendingCounts(B({'7', 0x00}), &c), kMessageTooShort);
}

TEST(EnrolmentTest, TemplateSizeByFamily) {
  struct Case {
    char family;
    size_t size;
  };
  // Template sizes per family character. '0' and '9' have no template, so their payloads are only
  // the 9-byte head.
  const Case cases[] = {{'1', 9},   {'2', 348}, {'3', 348}, {'4', 413}, {'5', 413},
                        {'6', 320}, {'7', 320}, {'8', 384}, {'0', 0},   {'9', 0}};
  // 'T', 6 BCD bytes for the matrícula "123456789012", 0x00, and the parameter 5 at offset 8. The
  // template starts at offset 9.
  const Bytes head = Cat({T("T"), B({0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x00, 0x05})});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    const Bytes tmpl = Ramp(c.size, 1);
    Enrolment e;
    // The trailing 0xEE must not reach templ.
    ASSERT_EQ(DecodeEnrolment(Cat({head, tmpl, B({0xEE})}), c.family, &e), kMessageOk);
    EXPECT_EQ(e.matricula, "123456789012");
    EXPECT_EQ(e.parameter, 5);
    EXPECT_EQ(e.templ, tmpl);
    if (c.size > 0) {
      Bytes cut = Cat({head, tmpl});
      // Dropping the template's last byte must make the payload too short.
      cut.pop_back();
      EXPECT_EQ(DecodeEnrolment(cut, c.family, &e), kMessageTooShort);
    }
  }
}

}  // namespace
}  // namespace vonel
