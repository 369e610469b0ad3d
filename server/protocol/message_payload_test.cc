/*
 * Checks the reader's bounds and byte order, the writer's sticky overflow and its buffer cap, the
 * text and hex rules, and the order of CheckMessage's checks. Fixed byte arrays keep every
 * expected byte visible.
 */
#include "server/protocol/message_payload.h"

#include <array>

#include <gtest/gtest.h>

#include "server/protocol/message_items.h"
#include "server/protocol/message_test_bytes.h"

namespace vonel {
namespace {

using namespace testing_bytes;

TEST(PayloadReaderTest, ReadsBigEndianAndYields0xFFPastTheEnd) {
  const Bytes p = B({0x12, 0x34, 0x56, 0x78, 0x9A});
  const PayloadReader in(p);
  EXPECT_EQ(in.Byte(4), 0x9A);
  EXPECT_EQ(in.Byte(5), 0xFF);
  // Even the largest offset is simply out of range and reads 0xFF.
  EXPECT_EQ(in.Byte(SIZE_MAX), 0xFF);
  EXPECT_EQ(in.Word(0), 0x1234);
  // Word(4) combines 0x9A with the 0xFF from past the end, giving 0x9AFF.
  EXPECT_EQ(in.Word(4), 0x9AFF);
  EXPECT_EQ(in.DoubleWord(1), 0x3456789Au);
  EXPECT_EQ(in.Hex(0, 3), "123456");
  EXPECT_EQ(in.Hex(3, 3), "789AFF");
  EXPECT_EQ(in.Matricula(0), "123456789AFF");
  EXPECT_TRUE(in.Has(0, 5));
  // An empty range ending exactly at the end counts as inside; one starting past the end does not.
  EXPECT_TRUE(in.Has(5, 0));
  EXPECT_FALSE(in.Has(1, 5));
  EXPECT_FALSE(in.Has(6, 0));
  // Has subtracts from the size instead of adding offset and n, so a huge n is refused without
  // wrapping.
  EXPECT_FALSE(in.Has(2, SIZE_MAX));
}

TEST(PayloadReaderTest, PassageTimeKeepsBcdBytes) {
  const Bytes p = B({0x23, 0x59, 0x31, 0x12, 0x99});
  const PassageTime t = PayloadReader(p).Time(0, 2, 7);
  EXPECT_EQ(t.hour, 0x23);
  EXPECT_EQ(t.minute, 0x59);
  EXPECT_EQ(t.day, 0x31);
  EXPECT_EQ(t.month, 0x12);
  EXPECT_EQ(t.year, 0x99);
  EXPECT_EQ(t.weekday, 7);
}

TEST(PayloadWriterTest, WritesAndReportsOverflow) {
  std::array<uint8_t, 8> buf{};
  PayloadWriter w(buf);
  w.Byte(0x01);
  w.Word(0x0203);
  w.DoubleWord(0x04050607);
  EXPECT_EQ(w.Finish(), 7);
  w.Word(0x0809);  // one byte left: nothing is written, the writer fails
  EXPECT_EQ(w.Finish(), kMessageNoRoom);
  // The refused word did not write even its first byte.
  EXPECT_EQ(buf[7], 0);
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 7), B({1, 2, 3, 4, 5, 6, 7}));
}

TEST(PayloadWriterTest, NeverUsesMoreThanOnePayload) {
  // The buffer is larger than kMaxPayload, but the writer uses only the first kMaxPayload bytes.
  Bytes buf(kMaxPayload + 10);
  PayloadWriter w(buf);
  w.Bytes(Fill(kMaxPayload, 0xAA));
  EXPECT_EQ(w.Finish(), static_cast<int32_t>(kMaxPayload));
  w.Byte(0);
  EXPECT_EQ(w.Finish(), kMessageNoRoom);
}

TEST(PayloadWriterTest, TextIsCutOrPadded) {
  std::array<uint8_t, 8> buf{};
  PayloadWriter w(buf);
  w.Text("ab", 4, ' ');
  w.Text("abcdef", 3, ' ');
  EXPECT_EQ(w.Finish(), 7);
  // "ab" padded to 4 and "abcdef" cut to 3 give seven bytes in all.
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 7), T("ab  abc"));
}

TEST(PayloadWriterTest, HexTextFollowsTheConversionRule) {
  std::array<uint8_t, 8> buf{};
  PayloadWriter w(buf);
  w.HexText("0099AF4G");  // G is not a hex digit: 255, of which the low bits count
  w.HexText("1");         // an odd character alone makes no byte
  EXPECT_EQ(w.Finish(), 4);
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 4), B({0x00, 0x99, 0xAF, 0x4F}));
  w.HexText("a1");  // lower case is not a hex digit here either
  EXPECT_EQ(w.Finish(), 5);
  // 'a' counts as 255 in the high nibble, so the pair a1 writes 0xF1.
  EXPECT_EQ(buf[4], 0xF1);
}

TEST(CheckMessageTest, IdentifierThenLength) {
  // The identifier is checked before the length. A one-byte 'W' is therefore the wrong message,
  // while a one-byte 'V' is too short.
  EXPECT_EQ(CheckMessage(Bytes{}, 'V', 13), kMessageTooShort);
  EXPECT_EQ(CheckMessage(B({'V'}), 'V', 13), kMessageTooShort);
  EXPECT_EQ(CheckMessage(B({'W'}), 'V', 13), kMessageWrongIdentifier);
  EXPECT_EQ(CheckMessage(Fill(13, 'V'), 'V', 13), kMessageOk);
}

}  // namespace
}  // namespace vonel
