#include "server/access/action_decoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vonel {
namespace {

using Bytes = std::vector<uint8_t>;

// 000100000001, Tuesday 04/06/24 10:05.
const Bytes kMatricula = {0x00, 0x01, 0x00, 0x00, 0x00, 0x01};

// Joins the parts in order into one payload.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ActionDecodingTest, ConsultationItemsAndFlags) {
  TransactionRecord tr;
  // Weekday 3, PIN, biometric, exit; a vehicle, an event, a marker and two function codes
  // (the second replaces the first).
  const Bytes v = Cat({{'V'},
                       kMatricula,
                       {0x6B, 0x10, 0x05, 0x04, 0x06, 0x24},
                       {0x30, 0xFB, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0xFA, 0x12, 0xA2, 0x00},
                       {0x31, 0xFF, 0x44}});
  ASSERT_EQ(TakeConsultation(v, &tr), kMessageOk);
  EXPECT_EQ(tr.request_id, 'V');
  EXPECT_STREQ(tr.matricula, "000100000001");
  EXPECT_STREQ(tr.received_matricula, "000100000001");
  EXPECT_EQ(tr.passage_time.weekday, 3);
  EXPECT_EQ(tr.passage_time.hour, 0x10);
  EXPECT_TRUE(tr.pin_present);
  EXPECT_FALSE(tr.meal_request);
  EXPECT_EQ(tr.second_block_wanted, 1);
  EXPECT_EQ(tr.direction, 1);
  EXPECT_FALSE(tr.templates_wanted);
  EXPECT_TRUE(tr.vehicle_present);
  EXPECT_STREQ(tr.vehicle, "0A1B2C3D4E5F");
  EXPECT_EQ(tr.request_event, 0x12);
  EXPECT_TRUE(tr.marker_a2);
  EXPECT_EQ(tr.function_code, 0x31);

  // A V of 13 bytes has no items.
  TransactionRecord plain;
  ASSERT_EQ(
      TakeConsultation(Cat({{'V'}, kMatricula, {0x03, 0x10, 0x05, 0x04, 0x06, 0x24}}), &plain),
      kMessageOk);
  // With no items, these are the decoder's values for absent items, copied by SetItems unchanged.
  EXPECT_EQ(plain.request_event, 0x99);
  EXPECT_EQ(plain.function_code, 0xFF);
  EXPECT_EQ(plain.second_block_wanted, 0);
}

TEST(ActionDecodingTest, IdentificationChecksPinAndZone) {
  TransactionRecord tr;
  const Bytes i = Cat({{'I'},
                       kMatricula,
                       {0x3B, 0xFF, 0x10, 0x05, 0x04, 0x06, 0x24},
                       {0x30, 0x04, 0x07},
                       {0x12, 0x34, 0x56},
                       {0xFA, 0x21}});
  ASSERT_EQ(TakeIdentification(i, &tr), kMessageOk);
  EXPECT_TRUE(tr.chk_position && tr.chk_period && tr.chk_validity && tr.chk_groups && tr.chk_band &&
              tr.chk_restriction && tr.chk_update_position && tr.chk_group_window);
  EXPECT_TRUE(tr.chk_function);
  EXPECT_TRUE(tr.meal_request);
  EXPECT_TRUE(tr.pin_present);
  EXPECT_STREQ(tr.pin_entered, "123456");
  EXPECT_EQ(tr.function_code, 0x30);
  EXPECT_EQ(tr.terminal_position, 4);
  EXPECT_EQ(tr.access_column, 7);
  EXPECT_EQ(tr.request_event, 0x21);

  // With the PIN flag the fixed part is 20 bytes: a shorter I is not taken.
  TransactionRecord untouched;
  // Failure must not write, so request_id keeps its default 0.
  EXPECT_LT(TakeIdentification(Bytes(i.begin(), i.begin() + 19), &untouched), 0);
  EXPECT_EQ(untouched.request_id, 0);
}

TEST(ActionDecodingTest, UploadsMapTheTerminalsDecisionThroughTheAccessCodeTable) {
  struct Case {
    uint8_t decision, column, code;
  };
  // Each case gives the decision, the column and the code expected after the access code table and
  // StoredAccessCode; both code fields must equal it.
  const Case cases[] = {{16, 0, 1}, {16, 9, 2}, {17, 0, 15}, {2, 0, 30}, {16, 20, 30}};
  for (const Case& c : cases) {
    TransactionRecord o;
    const Bytes rec = Cat(
        {{'O'},
         kMatricula,
         {0x17, 0x30, 0x05, 0x06, 0x24, static_cast<uint8_t>(0x80 | c.decision), c.column, 0x42}});
    ASSERT_EQ(TakeOfflineRecord(rec, &o), kMessageOk);
    // The streamed text names the failing case.
    EXPECT_EQ(o.transaction_code, c.code) << int(c.decision) << "/" << int(c.column);
    EXPECT_EQ(o.access_code, c.code);
    EXPECT_EQ(o.direction, 1);
    // The auxiliary field holds the reader byte, not the items' value.
    EXPECT_EQ(o.auxiliary, 0x42);
    EXPECT_EQ(o.passage_time.weekday, 4);  // 05/06/24 was a Wednesday
  }
  // The event of an O after 0xFA at its end.
  TransactionRecord o;
  ASSERT_EQ(
      TakeOfflineRecord(
          Cat({{'O'}, kMatricula, {0x17, 0x30, 0x05, 0x06, 0x24, 0x10, 0x00, 0x42, 0xFA, 0x33}}),
          &o),
      kMessageOk);
  EXPECT_EQ(o.request_event, 0x33);

  TransactionRecord k;
  const Bytes kmsg = Cat({{'K', 0x10, 0x21, 0x15, 0x55, 0x31, 0x12, 0x23, 0x00, 0x00, 0x09},
                          kMatricula,
                          {0x00, 0x00, 0x01, 0x00}});
  ASSERT_EQ(TakeOfflineTransaction(kmsg, &k), kMessageOk);
  EXPECT_EQ(k.transaction_code, 1);
  EXPECT_EQ(k.request_event, 0x55);
  EXPECT_EQ(k.auxiliary, 0x09);
  // A K without the exit flag keeps direction 0.
  EXPECT_EQ(k.direction, 0);
  EXPECT_STREQ(k.matricula, "000100000001");
}

TEST(ActionDecodingTest, ResetKeepsTheCommandSideAndTheCounters) {
  TransactionRecord tr;
  tr.command_number = 19;
  tr.command_length = 1;
  tr.command[0] = '.';
  std::memcpy(tr.command_notice_text, "555", 3);
  tr.retry1 = 2;
  tr.retry2 = 3;
  tr.consult_failures = 4;
  // Fields set here that are not in the reset's keep list must come back at their defaults.
  tr.listed = true;
  tr.status1 = 0x3F;
  tr.answer_len = 5;
  std::strcpy(tr.matricula, "000100000001");
  ResetRequest(&tr);
  EXPECT_EQ(tr.command_number, 19);
  EXPECT_EQ(tr.command_length, 1);
  EXPECT_EQ(tr.command[0], '.');
  EXPECT_STREQ(tr.command_notice_text, "555");
  EXPECT_EQ(tr.retry1, 2);
  EXPECT_EQ(tr.retry2, 3);
  EXPECT_EQ(tr.consult_failures, 4);
  EXPECT_FALSE(tr.listed);
  EXPECT_EQ(tr.status1, 0);
  EXPECT_EQ(tr.answer_len, 0);
  EXPECT_STREQ(tr.matricula, "");
  EXPECT_EQ(tr.function_code, 0xFF);
}

}  // namespace
}  // namespace vonel
