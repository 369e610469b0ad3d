/*
 * Tests the W, H and } reply decoders on payloads built from byte lists and text pieces. The W
 * cases change only the tail after a fixed 10-byte head, so the total length of each case decides
 * which optional part the decoder reads. Cut payloads and foreign identifiers check the
 * kMessageTooShort and kMessageWrongIdentifier answers.
 */
#include "server/protocol/message_replies.h"

#include <gtest/gtest.h>

#include "server/protocol/message_test_bytes.h"

namespace vonel {
namespace {

using namespace testing_bytes;

// W with the fixed part and reader byte 0x3C, then `tail`.
Bytes W(const Bytes& tail) {
  // 10 bytes: transaction 0x81 gives exit and code 1, time 17:45 on 31/12/23 as BCD, position
  // counter 07, access column 0xC2 (only 0x02 survives its six-bit mask), and reader byte 0x3C.
  return Cat({T("W"), B({0x81, 0x17, 0x45, 0x31, 0x12, 0x23, 0x07, 0xC2, 0x3C}), tail});
}

// 17 text characters plus the number byte make an 18-byte coordinate block, so the 10-byte head
// plus this block gives length 28.
const Bytes kCoords = Cat({T("-2312345-04612345"), B({7})});

TEST(PassageResultTest, FixedPart) {
  Bytes nine = W({});
  // Dropping the reader byte leaves the 9-byte fixed size, which still decodes but with
  // reader_present false.
  nine.pop_back();  // 9 bytes: no reader byte
  PassageResult w;
  ASSERT_EQ(DecodePassageResult(nine, &w), kMessageOk);
  EXPECT_TRUE(w.exit);
  EXPECT_EQ(w.transaction_code, 1);
  EXPECT_EQ(w.time.hour, 0x17);
  EXPECT_EQ(w.time.minute, 0x45);
  EXPECT_EQ(w.time.day, 0x31);
  EXPECT_EQ(w.time.month, 0x12);
  EXPECT_EQ(w.time.year, 0x23);
  EXPECT_EQ(w.position_counter, 0x07);
  EXPECT_EQ(w.access_column, 0x02);
  EXPECT_FALSE(w.reader_present);
  EXPECT_EQ(w.reader, 0);

  ASSERT_EQ(DecodePassageResult(W({}), &w), kMessageOk);
  EXPECT_TRUE(w.reader_present);
  EXPECT_EQ(w.reader, 0x3C);

  // At 8 bytes the payload is below the fixed size of 9.
  nine.pop_back();
  EXPECT_EQ(DecodePassageResult(nine, &w), kMessageTooShort);
  // A one-byte payload with another identifier is answered as wrong identifier, not as too short.
  EXPECT_EQ(DecodePassageResult(T("Z"), &w), kMessageWrongIdentifier);
}

TEST(PassageResultTest, OptionalPartsByLength) {
  struct Case {
    const char* name;
    Bytes payload;
    const char* identifier;
    bool coordinates;
  };
  // Traces: at 15 and 16 the 0xFC item lacks its 6 bytes, so no identifier is taken. At 20, 0x30
  // is not 0xFC and the reply is too short to hold coordinates, so reading stops. At 30, the
  // identifier is read, but only 13 bytes remain for the 18-byte block. At 35 the length is not
  // 32, so no identifier follows the coordinates.
  const Case cases[] = {
      {"14: 4-byte identifier", W(B({0xDE, 0xAD, 0xBE, 0xEF})), "DEADBEEF", false},
      {"15: nothing", W(B({0xFC, 1, 2, 3, 4})), "", false},
      {"16: nothing", W(B({0xFC, 1, 2, 3, 4, 5})), "", false},
      {"17: tagged identifier", W(B({0xFC, 1, 2, 3, 4, 5, 6})), "010203040506", false},
      {"20: unknown byte on a short reply ends the items",
       W(B({0x30, 0xFC, 1, 2, 3, 4, 5, 6, 7, 8})), "", false},
      {"18: 0xFF ends the items", W(B({0xFF, 0xFC, 1, 2, 3, 4, 5, 6})), "", false},
      {"28: coordinates", W(kCoords), "", true},
      {"32: coordinates then 4-byte identifier", W(Cat({kCoords, B({9, 8, 7, 6})})), "09080706",
       true},
      {"35: tagged identifier then coordinates", W(Cat({B({0xFC, 1, 2, 3, 4, 5, 6}), kCoords})),
       "010203040506", true},
      {"30: coordinates that do not fit end the items",
       W(Cat({B({0xFC, 1, 2, 3, 4, 5, 6}), Fill(13, 0x41)})), "010203040506", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassageResult w;
    ASSERT_EQ(DecodePassageResult(c.payload, &w), kMessageOk);
    EXPECT_EQ(w.identifier, c.identifier);
    EXPECT_EQ(w.coordinates.present, c.coordinates);
    if (c.coordinates) {
      // The coordinate text is kept as the 17 characters sent, and the number is the byte after
      // them.
      EXPECT_EQ(w.coordinates.text, "-2312345-04612345");
      EXPECT_EQ(w.coordinates.number, 7);
    }
  }
}

TEST(PendingResultTest, Fields) {
  PendingResult h;
  // The free counts are big-endian words: 0x01 0x2C gives 300.
  ASSERT_EQ(DecodePendingResult(B({'H', 0x02, 0x01, 0x2C, 0x00, 0x05}), &h), kMessageOk);
  EXPECT_EQ(h.result, 2);
  EXPECT_EQ(h.free_online, 300);
  EXPECT_EQ(h.free_offline, 5);
  // Five bytes is one short of the 6-byte fixed size.
  EXPECT_EQ(DecodePendingResult(B({'H', 0x02, 0x01, 0x2C, 0x00}), &h), kMessageTooShort);
}

TEST(RepeatRequestTest, IdentifierOnly) {
  EXPECT_EQ(DecodeRepeatRequest(T("}")), kMessageOk);
  EXPECT_EQ(DecodeRepeatRequest(T("W")), kMessageWrongIdentifier);
  // An empty payload has no identifier byte and counts as too short.
  EXPECT_EQ(DecodeRepeatRequest(Bytes{}), kMessageTooShort);
}

}  // namespace
}  // namespace vonel
