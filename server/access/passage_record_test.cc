#include "server/access/passage_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

PassageFields Common() {
  PassageFields f;
  f.matricula = "000100000001";
  f.received_matricula = "000100000001";
  f.end_ip = "010.001.020.005";
  f.event_code = 0x99;
  f.access_code = 1;
  return f;
}

// A W reply at 08:05 on 04/06/24, exit with decision 1, then `tail` from byte 9.
Bytes Reply(const Bytes& tail) {
  Bytes m = {'W', 0x81, 0x08, 0x05, 0x04, 0x06, 0x24, 0x03, 0x07};
  m.insert(m.end(), tail.begin(), tail.end());
  return m;
}

// An uploaded record of 000100000001 at 17:30 on 05/06/24, entry, reader 0x42, then `tail`.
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

struct Case {
  const char* name;
  PassageFields fields;
  Bytes message;
  std::string text;
  int type;
};

void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  PassageRecord r;
  ASSERT_EQ(BuildPassageRecord(c.fields, c.message, &r), static_cast<int32_t>(c.text.size()));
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
  Bytes request(17, 0);
  request[0] = 'I';
  request[14] = 0x3A;  // function code byte: the record's auxiliary byte

  PassageFields exit = Common();
  exit.time = test::At(8, 5, 4, 6, 24);
  exit.direction = 1;
  exit.event_code = 0xFA;
  exit.access_code = 6;

  PassageFields plate = exit;
  plate.vehicle_present = true;
  plate.vehicle = "0A0B0C0D0E0F";

  PassageFields substitute = exit;
  substitute.received_matricula = "000100000009";

  PassageFields terminated = exit;  // the received copy kept with its terminating zero
  terminated.received_matricula = std::string_view("000100000001\0", 13);

  const Case cases[] = {
      {"plain", exit, request, Fixed("040624", "0805", "FA", "06", '1', "3A"), 1},
      {"vehicle", plate, request,
       Fixed("040624", "0805", "FA", "06", '1', "3A") + "0A0B0C0D0E0F   ", 2},
      {"substitute card logs the card received", substitute, request,
       Fixed("040624", "0805", "FA", "06", '1', "3A", '1', "000100000009"), 1},
      {"received copy with its zero", terminated, request,
       Fixed("040624", "0805", "FA", "06", '1', "3A"), 1},
  };
  for (const Case& c : cases) Check(c);
}

TEST(PassageRecordTest, PassageResults) {
  PassageFields marked = Common();
  marked.marker_162 = true;
  PassageFields marked_other = marked;
  marked_other.access_code = 2;
  PassageFields plate = Common();
  plate.vehicle_present = true;
  plate.vehicle = "0A0B0C0D0E0F";

  const std::string base = Fixed("040624", "0805", "99", "01", '1', "00");
  const std::string base_aux = Fixed("040624", "0805", "99", "01", '1', "5C");
  const Bytes coordinates = CoordinateBlock();
  const Case cases[] = {
      {"9 bytes: no auxiliary byte", Common(), Reply({}), base, 1},
      {"10 bytes", Common(), Reply({0x5C}), base_aux, 1},
      {"14 bytes: 4-byte identifier", Common(), Reply({0x5C, 0xDE, 0xAD, 0xBE, 0xEF}),
       base_aux + "DEADBEEF       ", 2},
      {"15 bytes: nothing more", Common(), Reply({0x5C, 1, 2, 3, 4, 5}), base_aux, 1},
      {"item 0xFC", Common(), Reply({0x5C, 0xFC, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xFF, 0, 0}),
       base_aux + "112233445566   ", 2},
      {"unknown item below 28 bytes ends the items", Common(),
       Reply({0x5C, 0x30, 0xFC, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0}), base_aux, 1},
      {"32 bytes: coordinates and identifier", Common(),
       Concat({Reply({0x5C}), coordinates, {0xCA, 0xFE, 0x01, 0x02}}),
       base_aux + "CAFE0102       " + kCoordinates, 3},
      {"30 bytes: coordinates, blank identifier", Common(),
       Concat({Reply({0x5C}), coordinates, {0xFF, 0xFF}}),
       base_aux + std::string(15, ' ') + kCoordinates, 3},
      // The record is text: coordinate bytes that are not printable characters (a degree
      // sign of the terminal's character set, a zero byte) are kept as '?'.
      {"coordinates that are not text", Common(),
       Concat({Reply({0x5C}),
               {'2', '3', 0xB0, '5', '5', 0x00, '5', '0', 'S', '0', '4', '6', 0xB0, '6', '3', 0x7F,
                '3', 7}}),
       base_aux + std::string(15, ' ') + "23.?55?50S.046?63.?307", 3},
      {"item 162 turns 01 into 19", marked, Reply({}),
       Fixed("040624", "0805", "99", "19", '1', "00"), 1},
      {"item 162 leaves other codes", marked_other, Reply({}),
       Fixed("040624", "0805", "99", "02", '1', "00"), 1},
      {"vehicle only", plate, Reply({0x5C}), base_aux + "0A0B0C0D0E0F   ", 2},
      {"vehicle beside an identifier", plate, Reply({0x5C, 0xDE, 0xAD, 0xBE, 0xEF}),
       base_aux + "DEADBEEF       " + "0A0B0C0D0E0F   ", 3},
      {"vehicle with coordinates", plate,
       Concat({Reply({0x5C}), coordinates, {0xCA, 0xFE, 0x01, 0x02}}),
       base_aux + "0A0B0C0D0E0F   " + kCoordinates, 3},
  };
  for (const Case& c : cases) Check(c);
}

TEST(PassageRecordTest, UploadedRecords) {
  PassageFields direct = Common();
  direct.stored_directly = true;
  PassageFields event42 = Common();
  event42.event_code = 0x42;  // a 0xFA before the last byte: the decoder's event
  PassageFields released2 = Common();
  released2.access_code = 2;

  const std::string base = Fixed("050624", "1730", "99", "01", '0', "42");
  const Bytes coordinates = CoordinateBlock();
  const Case cases[] = {
      {"15 bytes", Common(), Upload({}), base, 1},
      {"stored directly", direct, Upload({}), Fixed("050624", "1730", "99", "01", '0', "42", '0'),
       1},
      {"16 bytes", event42, Upload({0x42}), Fixed("050624", "1730", "42", "01", '0', "42"), 1},
      {"19 bytes: identifier", Common(), Upload({0x01, 0x02, 0x03, 0x04}), base + "01020304       ",
       2},
      {"33 bytes: coordinates", Common(), Upload(coordinates),
       base + std::string(15, ' ') + kCoordinates, 3},
      {"37 bytes: coordinates and identifier", Common(),
       Upload(Concat({coordinates, {0xA1, 0xB2, 0xC3, 0xD4}})),
       base + "A1B2C3D4       " + kCoordinates, 3},
      {"items 162, 250, 251", Common(),
       Upload({0xA2, 0x00, 0xFA, 0x31, 0xFB, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}),
       Fixed("050624", "1730", "31", "19", '0', "42") + "0A0B0C0D0E0F   ", 2},
      {"item 250 first", Common(), Upload({0xFA, 0x55, 0xFF, 0x00, 0x00}),
       Fixed("050624", "1730", "55", "01", '0', "42"), 1},
      {"item 162 leaves other codes", released2, Upload({0xA2, 0x00, 0x00, 0x00, 0x00}),
       Fixed("050624", "1730", "99", "02", '0', "42"), 1},
      {"unknown item ends the items", Common(), Upload({0x30, 0xFA, 0x55, 0x00, 0x00}), base, 1},
  };
  for (const Case& c : cases) Check(c);
}

TEST(PassageRecordTest, Item162IsReportedForUploads) {
  PassageRecord r;
  BuildPassageRecord(Common(), Upload({0xA2, 0x00, 0x00, 0x00, 0x00}), &r);
  EXPECT_TRUE(r.marker_162);
  BuildPassageRecord(Common(), Upload({0x00, 0x00, 0x00, 0x00, 0x00}), &r);
  EXPECT_FALSE(r.marker_162);
}

TEST(PassageRecordTest, OtherMessagesAreNotBuilt) {
  PassageRecord r;
  EXPECT_EQ(BuildPassageRecord(Common(), Bytes{}, &r), kPassageNotBuilt);
  EXPECT_EQ(BuildPassageRecord(Common(), Bytes{'V', 0, 0}, &r), kPassageNotBuilt);
  EXPECT_EQ(BuildPassageRecord(Common(), Bytes(8, 'W'), &r), kPassageNotBuilt);
  EXPECT_EQ(BuildPassageRecord(Common(), Bytes(14, 'O'), &r), kPassageNotBuilt);
  EXPECT_EQ(BuildPassageRecord(Common(), Bytes(16, 'I'), &r), kPassageNotBuilt);
  EXPECT_EQ(r.length(), 0);
}

}  // namespace
}  // namespace vonel
