#include "server/access/passage_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "server/access/decision_test_support.h"

namespace vonel {
namespace {

using Bytes = std::vector<uint8_t>;

void Hold(TransactionRecord* tr, const Bytes& message) {
  std::memcpy(tr->answer, message.data(), message.size());
  tr->answer_len = static_cast<int32_t>(message.size());
}

std::string Record(const TransactionRecord& tr) {
  PassageRecord r;
  if (BuildPassageOf(tr, "127.000.000.011", &r) < 0) return "(not built)";
  return std::string(r.Text());
}

// The records the passage log stores, from what the request left in the record: the
// credential (decided or as received), the message's own fields, the request's event,
// access code, direction and vehicle.
TEST(PassageLogTest, RecordsFromTheTransaction) {
  // A W after a substitute card passed as its holder: the card's credential is logged.
  TransactionRecord w = test::Request(kIdConsultation);
  std::memcpy(w.matricula, "000100000008", 12);
  std::memcpy(w.received_matricula, "000150000009", 12);
  w.access_code = 1;
  Hold(&w, {'W', 0x90, 0x08, 0x05, 0x04, 0x06, 0x24, 0x03, 0x00, 0x42});
  EXPECT_EQ(Record(w), "000150000009040624080599011127.000.000.011421");

  // An I: the request's passage time and direction; a vehicle plate after the fixed part.
  TransactionRecord i = test::Request(kIdIdentification);
  i.access_code = 15;
  i.direction = 1;
  i.request_event = 0x12;
  i.vehicle_present = true;
  std::memcpy(i.vehicle, "0A1B2C3D4E5F", 12);
  Bytes req(17, 0);
  req[0] = 'I';
  req[14] = 0x07;  // function code: the record's auxiliary byte
  Hold(&i, req);
  EXPECT_EQ(Record(i),
            "000100000001040624100012151127.000.000.011071"
            "0A1B2C3D4E5F   ");

  // An uploaded O of a terminal that stores directly: origin '0', the decided credential.
  TransactionRecord o = test::Request(kIdOfflineRecord);
  o.terminal.store_directly = '1';
  o.access_code = 22;
  std::memcpy(o.received_matricula, "999999999999", 12);
  Hold(&o,
       {'O', 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x17, 0x30, 0x05, 0x06, 0x24, 0x84, 0x00, 0x42});
  EXPECT_EQ(Record(o), "000100000001050624173099221127.000.000.011420");

  // An uploaded K: date at 5-7, time at 2-3, direction in byte 1, the reader byte; its
  // event byte (4) is the request's event.
  TransactionRecord k = test::Request(kIdOfflineTransaction);
  k.access_code = 30;
  k.request_event = 0x55;
  Bytes kmsg = {'K',  0x90, 0x21, 0x15, 0x55, 0x31, 0x12, 0x23, 0x00, 0x00, 0x09,
                0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
  Hold(&k, kmsg);
  EXPECT_EQ(Record(k), "000100000001311223211555301127.000.000.011091");
  Hold(&k, Bytes(kmsg.begin(), kmsg.begin() + 20));  // shorter than its fixed part
  EXPECT_EQ(Record(k), "(not built)");
}

// A terminal that stores its uploaded records directly still decides on line: the
// passages of its V and I requests are on-line passages (origin '1').
TEST(PassageLogTest, OnlinePassageOfATerminalThatStoresDirectlyIsMarkedOnline) {
  TransactionRecord w = test::Request(kIdConsultation);
  w.terminal.store_directly = '1';
  w.access_code = 1;
  Hold(&w, {'W', 0x10, 0x08, 0x05, 0x04, 0x06, 0x24, 0x03, 0x00, 0x42});
  EXPECT_EQ(Record(w), "000100000001040624080599010127.000.000.011421");

  TransactionRecord i = test::Request(kIdIdentification);
  i.terminal.store_directly = '1';
  i.access_code = 1;
  Bytes req(17, 0);
  req[0] = 'I';
  Hold(&i, req);
  EXPECT_EQ(Record(i).substr(44), "1");
}

TEST(PassageLogTest, AnswerOnceStoredIsJForAnIdentificationElseZ) {
  uint8_t out[64];
  TransactionRecord tr = test::Request(kIdIdentification);
  tr.decision_code = 17;
  ASSERT_EQ(BuildPassageAnswer(tr, out), 3);
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{'J', 17, 0x00}));

  tr.decision_code = 16;
  tr.message_present = true;
  std::strcpy(tr.message, "BEM-VINDA, PAULA                ");
  ASSERT_EQ(BuildPassageAnswer(tr, out), 35);
  const std::string text(reinterpret_cast<char*>(out) + 3, 32);
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{'J', 16, 0x01}));
  EXPECT_EQ(text, "BEM-VINDA, PAULA                ");

  for (uint8_t id : {kIdConsultation, kIdOfflineRecord, kIdOfflineTransaction}) {
    tr.request_id = id;
    ASSERT_EQ(BuildPassageAnswer(tr, out), 1);
    EXPECT_EQ(out[0], 'Z');
  }
}

}  // namespace
}  // namespace vonel
