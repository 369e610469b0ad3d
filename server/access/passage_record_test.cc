#include "server/access/passage_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "server/access/action_decoding.h"
#include "server/access/decision_test_support.h"
#include "server/access/passage_test_support.h"

namespace vonel {
namespace {

using Bytes = std::vector<uint8_t>;

// The record text a test expects: the fixed 45 characters for the common fields.
std::string Fixed(const char* date, const char* time, const char* event, const char* code,
                  char direction, const char* aux, char origin = '1',
                  const char* credential = "000100000001") {
  return std::string(credential) + date + time + event + code + direction + "010.001.020.005" +
         aux + origin;
}

// A W reply at 08:05 on 04/06/24, exit with decision 1, then `tail` from byte 9.
Bytes Reply(const Bytes& tail) {
  Bytes m = {'W', 0x81, 0x08, 0x05, 0x04, 0x06, 0x24, 0x03, 0x07};
  m.insert(m.end(), tail.begin(), tail.end());
  return m;
}

// An uploaded record of 000100000001 at 17:30 on 05/06/24, entry, decision 16 in column 7
// (access code 1), reader 0x42, then `tail`.
Bytes Upload(const Bytes& tail) {
  Bytes m = {'O',  0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x17,
             0x30, 0x05, 0x06, 0x24, 0x10, 0x07, 0x42};
  m.insert(m.end(), tail.begin(), tail.end());
  return m;
}

Bytes CoordinateBlock() {
  const std::string text = "12345678901234567";
  Bytes b(text.begin(), text.end());
  b.push_back(7);
  return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const char kCoordinates[] = "12.3456789.012345.6707";
const char kPlate[] = "0A0B0C0D0E0F   ";

// A V request at the test terminal answered by the passage result `w` (decoded once, as
// the reply analysis does).
TransactionRecord AfterReply(const Bytes& w) {
  TransactionRecord tr = test::Request(kIdConsultation);
  tr.access_code = 1;
  EXPECT_EQ(DecodePassageResult(w, &tr.passage_result), kMessageOk);
  return tr;
}

TransactionRecord Uploaded(const Bytes& o) {
  TransactionRecord tr;
  EXPECT_EQ(TakeOfflineRecord(o, &tr), kMessageOk);
  return tr;
}

void WithPlate(TransactionRecord* tr) {
  tr->vehicle_present = true;
  std::strcpy(tr->vehicle, "0A0B0C0D0E0F");
}

struct Case {
  const char* name;
  TransactionRecord tr;
  std::string text;
  int type;
};

void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  PassageRecord r;
  ASSERT_EQ(BuildPassageOf(c.tr, "010.001.020.005", &r), static_cast<int32_t>(c.text.size()));
  EXPECT_EQ(r.length(), c.text.size());
  EXPECT_EQ(r.Text(), c.text);
  EXPECT_EQ(r.Type(), c.type);
  EXPECT_EQ(r.Block().substr(1), c.text);
  // The record as a zero-terminated string ends after its last part.
  for (size_t i = 1 + c.text.size(); i < kPassageRecordSize; ++i) {
    EXPECT_EQ(r.bytes[i], 0) << "byte " << i;
  }
}

TEST(PassageRecordTest, IdentificationRequests) {
  TransactionRecord exit = test::Request(kIdIdentification);
  exit.passage_time = test::At(8, 5, 4, 6, 24);
  exit.direction = 1;
  exit.request_event = 0xFA;
  exit.access_code = 6;
  exit.function_code = 0x3A;  // byte 14 of the request: the record's auxiliary byte

  TransactionRecord plate = exit;
  WithPlate(&plate);
  TransactionRecord substitute = exit;
  std::memcpy(substitute.received_matricula, "000100000009", 12);

  const std::string base = Fixed("040624", "0805", "FA", "06", '1', "3A");
  const Case cases[] = {
      {"plain", exit, base, 1},
      {"vehicle plate in the extra identifier field", plate, base + kPlate, 2},
      {"substitute card logs the card received", substitute,
       Fixed("040624", "0805", "FA", "06", '1', "3A", '1', "000100000009"), 1},
  };
  for (const Case& c : cases) Check(c);
}

TEST(PassageRecordTest, PassageResults) {
  const std::string base = Fixed("040624", "0805", "99", "01", '1', "00");
  const std::string base_aux = Fixed("040624", "0805", "99", "01", '1', "5C");
  const Bytes coordinates = CoordinateBlock();

  TransactionRecord marked = AfterReply(Reply({}));
  marked.marker_a2 = true;
  TransactionRecord marked_other = marked;
  marked_other.access_code = 2;
  TransactionRecord plate = AfterReply(Reply({0x5C}));
  WithPlate(&plate);
  TransactionRecord plate_identifier = AfterReply(Reply({0x5C, 0xDE, 0xAD, 0xBE, 0xEF}));
  WithPlate(&plate_identifier);
  TransactionRecord plate_coordinates =
      AfterReply(Concat({Reply({0x5C}), coordinates, {0xFF, 0xFF}}));
  WithPlate(&plate_coordinates);
  TransactionRecord plate_all =
      AfterReply(Concat({Reply({0x5C}), coordinates, {0xCA, 0xFE, 0x01, 0x02}}));
  WithPlate(&plate_all);

  const Case cases[] = {
      {"9 bytes: no auxiliary byte", AfterReply(Reply({})), base, 1},
      {"10 bytes", AfterReply(Reply({0x5C})), base_aux, 1},
      {"14 bytes: 4-byte identifier", AfterReply(Reply({0x5C, 0xDE, 0xAD, 0xBE, 0xEF})),
       base_aux + "DEADBEEF       ", 2},
      {"15 bytes: nothing more", AfterReply(Reply({0x5C, 1, 2, 3, 4, 5})), base_aux, 1},
      {"item 0xFC", AfterReply(Reply({0x5C, 0xFC, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xFF, 0, 0})),
       base_aux + "112233445566   ", 2},
      {"unknown item below 28 bytes ends the items",
       AfterReply(Reply({0x5C, 0x30, 0xFC, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0})), base_aux, 1},
      {"32 bytes: coordinates and identifier",
       AfterReply(Concat({Reply({0x5C}), coordinates, {0xCA, 0xFE, 0x01, 0x02}})),
       base_aux + "CAFE0102       " + kCoordinates, 3},
      {"30 bytes: coordinates, blank identifier",
       AfterReply(Concat({Reply({0x5C}), coordinates, {0xFF, 0xFF}})),
       base_aux + std::string(15, ' ') + kCoordinates, 3},
      // The record is text: coordinate bytes that are not printable characters (a degree
      // sign of the terminal's character set, a zero byte) are kept as '?'.
      {"coordinates that are not text",
       AfterReply(Concat({Reply({0x5C}),
                          {'2', '3', 0xB0, '5', '5', 0x00, '5', '0', 'S', '0', '4', '6', 0xB0, '6',
                           '3', 0x7F, '3', 7},
                          {0xFF, 0xFF}})),
       base_aux + std::string(15, ' ') + "23.?55?50S.046?63.?307", 3},
      {"item 162 turns 01 into 19", marked, Fixed("040624", "0805", "99", "19", '1', "00"), 1},
      {"item 162 leaves other codes", marked_other, Fixed("040624", "0805", "99", "02", '1', "00"),
       1},
      // A plate is an extra identifier where the message has none; beside one, it has a
      // field of its own after the coordinates (blank when there are none).
      {"vehicle only", plate, base_aux + kPlate, 2},
      {"vehicle beside an identifier", plate_identifier,
       base_aux + "DEADBEEF       " + std::string(22, ' ') + kPlate, 3},
      {"vehicle with coordinates", plate_coordinates, base_aux + kPlate + kCoordinates, 3},
      {"vehicle, coordinates and identifier", plate_all,
       base_aux + "CAFE0102       " + kCoordinates + kPlate, 3},
  };
  for (const Case& c : cases) Check(c);
}

TEST(PassageRecordTest, UploadedRecords) {
  TransactionRecord direct = Uploaded(Upload({}));
  direct.terminal.store_directly = '1';
  TransactionRecord released2 = Uploaded(Upload({0xA2, 0x00, 0x00, 0x00, 0x00}));
  released2.access_code = 2;

  const std::string base = Fixed("050624", "1730", "99", "01", '0', "42");
  const Bytes coordinates = CoordinateBlock();
  const Case cases[] = {
      {"15 bytes", Uploaded(Upload({})), base, 1},
      {"stored directly", direct, Fixed("050624", "1730", "99", "01", '0', "42", '0'), 1},
      {"16 bytes", Uploaded(Upload({0x42})), base, 1},
      {"0xFA before the last byte: the event", Uploaded(Upload({0x30, 0xFA, 0x42})),
       Fixed("050624", "1730", "42", "01", '0', "42"), 1},
      {"19 bytes: identifier", Uploaded(Upload({0x01, 0x02, 0x03, 0x04})), base + "01020304       ",
       2},
      // The 4-byte identifier is binary: a 0xFA in it is not an event tag.
      {"19 bytes: identifier with 0xFA", Uploaded(Upload({0x01, 0x02, 0xFA, 0x04})),
       base + "0102FA04       ", 2},
      {"33 bytes: coordinates", Uploaded(Upload(coordinates)),
       base + std::string(15, ' ') + kCoordinates, 3},
      {"37 bytes: coordinates and identifier",
       Uploaded(Upload(Concat({coordinates, {0xA1, 0xB2, 0xC3, 0xD4}}))),
       base + "A1B2C3D4       " + kCoordinates, 3},
      {"37 bytes: identifier with 0xFA",
       Uploaded(Upload(Concat({coordinates, {0xA1, 0xB2, 0xFA, 0xD4}}))),
       base + "A1B2FAD4       " + kCoordinates, 3},
      {"items 162, 250, 251",
       Uploaded(Upload({0xA2, 0x00, 0xFA, 0x31, 0xFB, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F})),
       Fixed("050624", "1730", "31", "19", '0', "42") + kPlate, 2},
      {"item 250 first", Uploaded(Upload({0xFA, 0x55, 0xFF, 0x00, 0x00})),
       Fixed("050624", "1730", "55", "01", '0', "42"), 1},
      {"item 162 leaves other codes", released2, Fixed("050624", "1730", "99", "02", '0', "42"), 1},
      {"unknown item ends the items", Uploaded(Upload({0x30, 0xFA, 0x55, 0x00, 0x00})), base, 1},
  };
  for (const Case& c : cases) Check(c);
}

// What the request left in the record besides the message: an uploaded K (date at 5-7,
// time at 2-3, direction in byte 1, the reader byte, its own event byte), and an upload of
// a terminal that stores directly (origin '0', the decided credential).
TEST(PassageRecordTest, UploadedTransactionsAndOrigins) {
  const Bytes kmsg = {'K',  0x90, 0x21, 0x15, 0x55, 0x31, 0x12, 0x23, 0x00, 0x00, 0x09,
                      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
  TransactionRecord k;
  ASSERT_EQ(TakeOfflineTransaction(kmsg, &k), kMessageOk);
  k.access_code = 30;
  Check({"K", k, Fixed("311223", "2115", "55", "30", '1', "09"), 1});

  // A V of a terminal that stores its uploads directly is still an on-line passage.
  TransactionRecord w = AfterReply(Reply({0x42}));
  w.terminal.store_directly = '1';
  Check({"W at a terminal that stores directly", w, Fixed("040624", "0805", "99", "01", '1', "42"),
         1});

  TransactionRecord o = Uploaded(Upload({}));
  o.terminal.store_directly = '1';
  std::memcpy(o.received_matricula, "999999999999", 12);
  Check({"O stored directly", o, Fixed("050624", "1730", "99", "01", '0', "42", '0'), 1});

  TransactionRecord v = test::Request(kIdConsultation);
  v.request_id = kIdMessageRequest;
  PassageRecord r;
  EXPECT_EQ(BuildPassageOf(v, "010.001.020.005", &r), kPassageNotBuilt);
}

}  // namespace
}  // namespace vonel
