/*
 * Builds payloads byte by byte with the testing_bytes helpers and checks each passage decoder
 * field by field. A builder per message (V, I, K, O) lays out the fixed part with known values and
 * appends a caller's tail, so each test varies only flags and items. Table-driven cases cover item
 * parsing: which bytes count as tags for each message, what ends a list, and how a list cut by the
 * end of the payload reads. The length tests drop the last byte of a minimal payload to hit the
 * exact fixed-size boundary.
 */
#include "server/protocol/message_passages.h"

#include <gtest/gtest.h>

#include "server/protocol/message_test_bytes.h"

namespace vonel {
namespace {

using namespace testing_bytes;

// Six BCD bytes whose hex form is the expected matrícula text 123456789012.
const Bytes kMat = B({0x12, 0x34, 0x56, 0x78, 0x90, 0x12});
// The BCD bytes are kept as they are: hour 0x08, minute 0x30, day 0x15, month 0x06, year 0x24.
const Bytes kTime = B({0x08, 0x30, 0x15, 0x06, 0x24});  // 08:30 15/06/24
const Bytes kVehicle = B({0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45});

// Identifier, matrícula, flags and time make 1 + 6 + 1 + 5 = 13 bytes, exactly the consultation
// fixed part. An empty items argument therefore leaves only the defaults.
Bytes V(uint8_t flags, const Bytes& items = {}) {
  return Cat({T("V"), kMat, B({flags}), kTime, items});
}

// Time fields are compared as raw BCD bytes, since the reader does not convert them.
void ExpectTime(const PassageTime& t, uint8_t weekday) {
  EXPECT_EQ(t.hour, 0x08);
  EXPECT_EQ(t.minute, 0x30);
  EXPECT_EQ(t.day, 0x15);
  EXPECT_EQ(t.month, 0x06);
  EXPECT_EQ(t.year, 0x24);
  EXPECT_EQ(t.weekday, weekday);
}

TEST(ConsultationTest, FixedPart) {
  ConsultationRequest v;
  // Flags 0xDD set PIN, meal, exit and templates but not biometric, and their weekday bits give 5.
  ASSERT_EQ(DecodeConsultation(V(0xDD), &v), kMessageOk);
  EXPECT_EQ(v.matricula, "123456789012");
  EXPECT_EQ(v.flags, 0xDD);
  EXPECT_TRUE(v.pin_wanted);
  EXPECT_TRUE(v.meal_request);
  EXPECT_FALSE(v.biometric);
  EXPECT_TRUE(v.exit);
  EXPECT_TRUE(v.templates_wanted);
  ExpectTime(v.time, 5);
  // Exactly 13 bytes: no items, the defaults stand.
  EXPECT_EQ(v.items.event, 0x99);
  EXPECT_EQ(v.items.function_code, 0xFF);
  EXPECT_EQ(v.items.auxiliary, 0);
  EXPECT_FALSE(v.items.marker_a2);
  EXPECT_FALSE(v.items.vehicle_present);

  // Flags 0x22 reverse most of that: biometric only, entry direction, weekday 2.
  ASSERT_EQ(DecodeConsultation(V(0x22), &v), kMessageOk);
  EXPECT_FALSE(v.pin_wanted);
  EXPECT_TRUE(v.biometric);
  EXPECT_FALSE(v.exit);
  EXPECT_EQ(v.time.weekday, 2);
}

TEST(ConsultationTest, Items) {
  struct Case {
    const char* name;
    Bytes items;
    uint8_t event, function_code, auxiliary;
    bool marker;
    const char* vehicle;  // nullptr: absent
  };
  // In V items, 0xA2 skips the byte after it and 0xFA takes the event. 0xFB takes six vehicle
  // bytes as hex, 0xFE takes the auxiliary, and any other byte becomes the function code. The last
  // two cases show the reader's 0xFF past the end: a cut event reads 0xFF, and a cut vehicle is
  // padded with FF pairs.
  const Case cases[] = {
      {"all tags", Cat({B({0xA2, 0x00, 0xFA, 0x12, 0xFB}), kVehicle, B({0xFE, 0x07})}), 0x12, 0xFF,
       0x07, true, "ABCDEF012345"},
      {"unknown byte is the function code", B({0x30, 0xFA, 0x05}), 0x05, 0x30, 0, false, nullptr},
      {"second function code replaces the first", B({0x30, 0xFA, 0x05, 0x31}), 0x05, 0x31, 0, false,
       nullptr},
      {"a tag of another message is a function code", B({0xFC, 0xC0}), 0x99, 0xC0, 0, false,
       nullptr},
      {"0xFF ends the list", B({0xFA, 0x12, 0xFF, 0xFA, 0x34, 0x30}), 0x12, 0xFF, 0, false,
       nullptr},
      {"marker skips its byte even when it looks like a tag", B({0xA2, 0xFA, 0x40}), 0x99, 0x40, 0,
       true, nullptr},
      {"event cut by the end reads 0xFF", B({0xFA}), 0xFF, 0xFF, 0, false, nullptr},
      {"vehicle cut by the end reads 0xFF", B({0xFB, 0x11, 0x22}), 0x99, 0xFF, 0, false,
       "1122FFFFFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsultationRequest v;
    // Every case uses flags 0x01; only the items differ.
    ASSERT_EQ(DecodeConsultation(V(0x01, c.items), &v), kMessageOk);
    EXPECT_EQ(v.items.event, c.event);
    EXPECT_EQ(v.items.function_code, c.function_code);
    EXPECT_EQ(v.items.auxiliary, c.auxiliary);
    EXPECT_EQ(v.items.marker_a2, c.marker);
    EXPECT_EQ(v.items.vehicle_present, c.vehicle != nullptr);
    if (c.vehicle) {
      EXPECT_EQ(v.items.vehicle, c.vehicle);
    }
  }
}

// The record is primed with a marker value to show that a failed decode leaves it as it was.
TEST(ConsultationTest, RejectsShortOrForeignPayloads) {
  ConsultationRequest v;
  v.matricula = "untouched";
  Bytes short_v = V(0x01);
  short_v.pop_back();
  // Twelve bytes is one short of the 13-byte fixed part.
  EXPECT_EQ(DecodeConsultation(short_v, &v), kMessageTooShort);
  EXPECT_EQ(DecodeConsultation(Bytes{}, &v), kMessageTooShort);
  Bytes other = V(0x01);
  // A payload of the right length but with another identifier is rejected for its identifier, not
  // its length.
  other[0] = 'I';
  EXPECT_EQ(DecodeConsultation(other, &v), kMessageWrongIdentifier);
  EXPECT_EQ(v.matricula, "untouched");
}

// After the flags come checks 0x1F, the time, function code 0x42, position counter 3 and access
// column 5. That is 17 bytes before the tail, which is where items start without a PIN.
Bytes I(uint8_t flags, const Bytes& tail) {
  return Cat({T("I"), kMat, B({flags, 0x1F}), kTime, B({0x42, 0x03, 0x05}), tail});
}

TEST(IdentificationTest, WithoutPinItemsStartAt17) {
  IdentificationRequest r;
  // Flags 0x73 leave the PIN bit clear, set meal, check-function and exit, and give weekday 3.
  ASSERT_EQ(DecodeIdentification(I(0x73, Cat({B({0xFB}), kVehicle, B({0xFA, 0x21})})), &r),
            kMessageOk);
  EXPECT_EQ(r.matricula, "123456789012");
  EXPECT_FALSE(r.pin_present);
  EXPECT_TRUE(r.meal_request);
  EXPECT_TRUE(r.check_function);
  EXPECT_TRUE(r.exit);
  EXPECT_FALSE(r.templates_wanted);
  EXPECT_EQ(r.checks, 0x1F);
  ExpectTime(r.time, 3);
  EXPECT_EQ(r.function_code, 0x42);
  EXPECT_EQ(r.position_counter, 3);
  EXPECT_EQ(r.access_column, 5);
  EXPECT_EQ(r.pin, std::string(6, '\0'));
  EXPECT_TRUE(r.items.vehicle_present);
  EXPECT_EQ(r.items.vehicle, "ABCDEF012345");
  EXPECT_EQ(r.items.event, 0x21);
}

TEST(IdentificationTest, WithPinItemsStartAt20) {
  IdentificationRequest r;
  // Flags 0x88 set the PIN and template bits. The three PIN bytes 12 34 56 become the text 123456,
  // and items begin at byte 20.
  ASSERT_EQ(DecodeIdentification(I(0x88, B({0x12, 0x34, 0x56, 0xFA, 0x07, 0xA2, 0x00})), &r),
            kMessageOk);
  EXPECT_TRUE(r.pin_present);
  EXPECT_TRUE(r.templates_wanted);
  EXPECT_EQ(r.pin, "123456");
  EXPECT_EQ(r.items.event, 0x07);
  EXPECT_TRUE(r.items.marker_a2);

  // A PIN flag on a payload that ends inside the PIN.
  EXPECT_EQ(DecodeIdentification(I(0x08, B({0x12, 0x34})), &r), kMessageTooShort);
  // Without the PIN bit the 17-byte fixed part is enough; one byte less is too short.
  EXPECT_EQ(DecodeIdentification(I(0x00, {}), &r), kMessageOk);
  Bytes short_i = I(0x00, {});
  short_i.pop_back();
  EXPECT_EQ(DecodeIdentification(short_i, &r), kMessageTooShort);
}

TEST(IdentificationTest, TagsItDoesNotAcceptEndTheList) {
  IdentificationRequest r;
  // 0xFE is an auxiliary tag for V but not for I, so here it ends the list and the later event is
  // never read.
  ASSERT_EQ(DecodeIdentification(I(0x00, B({0xFE, 0x01, 0xFA, 0x33})), &r), kMessageOk);
  EXPECT_EQ(r.items.event, 0x99);
  EXPECT_EQ(r.items.auxiliary, 0);
  // An unknown byte also ends the list here instead of becoming the function code, so both item
  // defaults stay.
  ASSERT_EQ(DecodeIdentification(I(0x00, B({0x30, 0xFA, 0x33})), &r), kMessageOk);
  EXPECT_EQ(r.items.event, 0x99);
  EXPECT_EQ(r.items.function_code, 0xFF);
}

// The fixed part is 21 bytes: transaction 0x85, hour-minute 14:05, event 0x61, date 01/02/03, zone
// 0x04, access byte 0xC7, reader 0x2A, the matrícula, then bytes 17 to 20.
Bytes K(uint8_t byte17, uint8_t byte19, const Bytes& items = {}) {
  return Cat({T("K"), B({0x85, 0x14, 0x05, 0x61, 0x01, 0x02, 0x03, 0x04, 0xC7, 0x2A}), kMat,
              B({byte17, 0x08, byte19, 0x09}), items});
}

TEST(OfflineTransactionTest, Fields) {
  OfflineTransaction k;
  // 0x99 in byte 17 and 1 in byte 19 are the values that set benefit_terminal and consult_anyway.
  ASSERT_EQ(DecodeOfflineTransaction(K(0x99, 1), &k), kMessageOk);
  EXPECT_TRUE(k.exit);
  EXPECT_EQ(k.transaction_code, 5);
  EXPECT_EQ(k.time.hour, 0x14);
  EXPECT_EQ(k.time.minute, 0x05);
  EXPECT_EQ(k.event, 0x61);
  EXPECT_EQ(k.time.day, 0x01);
  EXPECT_EQ(k.time.month, 0x02);
  EXPECT_EQ(k.time.year, 0x03);
  EXPECT_EQ(k.time.weekday, 0);
  EXPECT_EQ(k.zone, 0x04);
  EXPECT_EQ(k.access_column, 0x07);
  EXPECT_EQ(k.reader, 0x2A);
  EXPECT_EQ(k.matricula, "123456789012");
  EXPECT_TRUE(k.benefit_terminal);
  EXPECT_EQ(k.byte18, 0x08);
  EXPECT_TRUE(k.consult_anyway);
  EXPECT_EQ(k.byte20, 0x09);

  // Other values leave both flags false, while the raw bytes are still kept.
  ASSERT_EQ(DecodeOfflineTransaction(K(0x98, 2), &k), kMessageOk);
  EXPECT_FALSE(k.benefit_terminal);
  EXPECT_FALSE(k.consult_anyway);
  EXPECT_EQ(k.byte17, 0x98);
  EXPECT_EQ(k.byte19, 2);
}

TEST(OfflineTransactionTest, ItemsAndLength) {
  OfflineTransaction k;
  ASSERT_EQ(DecodeOfflineTransaction(K(0, 0, Cat({B({0xA2, 0x00, 0xFB}), kVehicle})), &k),
            kMessageOk);
  EXPECT_TRUE(k.items.marker_a2);
  EXPECT_EQ(k.items.vehicle, "ABCDEF012345");
  // K takes its event from byte 4; an event item ends its list.
  ASSERT_EQ(DecodeOfflineTransaction(K(0, 0, Cat({B({0xFA, 0x01, 0xFB}), kVehicle})), &k),
            kMessageOk);
  // The event field is byte 4 and the item does not touch it. The 0xFA ends the list, so the
  // vehicle after it is not read.
  EXPECT_EQ(k.event, 0x61);
  EXPECT_FALSE(k.items.vehicle_present);
  Bytes short_k = K(0, 0);
  short_k.pop_back();
  EXPECT_EQ(DecodeOfflineTransaction(short_k, &k), kMessageTooShort);
}

// The fixed part is 15 bytes: the matrícula, time 09:45 28/02/24, transaction 0x83 (exit, code 3),
// access byte 0xC4 (column 4) and the reader. The reader is the byte just before any tail.
Bytes O(const Bytes& tail, uint8_t reader = 0x11) {
  return Cat({T("O"), kMat, B({0x09, 0x45, 0x28, 0x02, 0x24, 0x83, 0xC4, reader}), tail});
}

TEST(OfflineRecordTest, FixedPart) {
  OfflineRecord o;
  ASSERT_EQ(DecodeOfflineRecord(O({}), &o), kMessageOk);
  EXPECT_EQ(o.matricula, "123456789012");
  EXPECT_EQ(o.time.hour, 0x09);
  EXPECT_EQ(o.time.minute, 0x45);
  EXPECT_EQ(o.time.day, 0x28);
  EXPECT_EQ(o.time.month, 0x02);
  EXPECT_EQ(o.time.year, 0x24);
  EXPECT_TRUE(o.exit);
  EXPECT_EQ(o.transaction_code, 3);
  EXPECT_EQ(o.access_column, 4);
  EXPECT_EQ(o.reader, 0x11);
  EXPECT_EQ(o.items.event, 0x99);
  EXPECT_TRUE(o.identifier.empty());
  EXPECT_FALSE(o.coordinates.present);
  Bytes short_o = O({});
  short_o.pop_back();
  EXPECT_EQ(DecodeOfflineRecord(short_o, &o), kMessageTooShort);
}

TEST(OfflineRecordTest, VariantsByLength) {
  // Seventeen text characters plus a number byte make the 18-byte coordinate block. A record with
  // coordinates is therefore 33 bytes, and 37 with an identifier as well.
  const Bytes coords = Cat({T("12345678901234567"), B({42})});
  struct Case {
    const char* name;
    Bytes payload;
    uint8_t event;
    const char* identifier;
    bool coordinates;
    const char* vehicle;
  };
  // In the first 16-byte case the reader 0xFA sits just before the last byte, so the tail rule
  // makes 0x42 the event. The second case shows that the same byte after another reader is only an
  // unknown tag, which ends the list.
  const Case cases[] = {
      {"16, 0xFA before the last byte", O(B({0x42}), 0xFA), 0x42, "", false, nullptr},
      {"16, unknown tag", O(B({0x42})), 0x99, "", false, nullptr},
      {"17, event item", O(B({0xFA, 0x07})), 0x07, "", false, nullptr},
      {"19, identifier", O(B({0xDE, 0xAD, 0xBE, 0xEF})), 0x99, "DEADBEEF", false, nullptr},
      // A binary identifier's bytes are no tags: an 0xFA in it is not an event.
      {"19, identifier ending in 0xFA xx", O(B({0x00, 0x00, 0xFA, 0x05})), 0x99, "0000FA05", false,
       nullptr},
      {"37, identifier ending in 0xFA xx", O(Cat({coords, B({1, 2, 0xFA, 4})})), 0x99, "0102FA04",
       true, nullptr},
      {"33, coordinates", O(coords), 0x99, "", true, nullptr},
      {"37, coordinates and identifier", O(Cat({coords, B({1, 2, 3, 4})})), 0x99, "01020304", true,
       nullptr},
      {"22, vehicle item", O(Cat({B({0xFB}), kVehicle})), 0x99, "", false, "ABCDEF012345"},
      {"26, marker, vehicle, then event", O(Cat({B({0xA2, 0, 0xFB}), kVehicle, B({0xFA, 3})})),
       0x03, "", false, "ABCDEF012345"},
      {"20, unknown tag stops before the vehicle", O(Cat({B({0x30}), B({0xFB, 1, 2, 3})})), 0x99,
       "", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OfflineRecord o;
    // Every variant decodes successfully; the length alone decides which fields are filled.
    ASSERT_EQ(DecodeOfflineRecord(c.payload, &o), kMessageOk);
    EXPECT_EQ(o.items.event, c.event);
    EXPECT_EQ(o.identifier, c.identifier);
    EXPECT_EQ(o.coordinates.present, c.coordinates);
    if (c.coordinates) {
      EXPECT_EQ(o.coordinates.text, "12345678901234567");
      EXPECT_EQ(o.coordinates.number, 42);
    }
    EXPECT_EQ(o.items.vehicle_present, c.vehicle != nullptr);
    if (c.vehicle) {
      EXPECT_EQ(o.items.vehicle, c.vehicle);
    }
  }
}

}  // namespace
}  // namespace vonel
