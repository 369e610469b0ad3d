/*
 * Builds G, 8 and y payloads and checks how each decoder reads its plain fields, its optional or
 * bit-packed parts and its minimum length.
 */
#include "server/protocol/message_queries.h"

#include <gtest/gtest.h>

#include "server/protocol/message_test_bytes.h"

namespace vonel {
namespace {

using namespace testing_bytes;

TEST(CardPendingRequestTest, FlagAndZeroCard) {
  const Bytes g =
      Cat({T("G"), B({0x31, 0x12, 0x13, 0x12, 0x00, 0x00, 0x07}), B({0x00, 0x01, 0xE2, 0x40})});
  CardPendingRequest r;
  ASSERT_EQ(DecodeCardPendingRequest(g, &r), kMessageOk);
  EXPECT_EQ(r.card, "31121312000007");
  EXPECT_EQ(r.identifier, "31121312000007");
  EXPECT_EQ(r.serial, 123456u);
  EXPECT_FALSE(r.flag_present);
  EXPECT_EQ(r.flag, 0);

  // One extra byte after the fixed part becomes the flag.
  ASSERT_EQ(DecodeCardPendingRequest(Cat({g, B({0x04})}), &r), kMessageOk);
  EXPECT_TRUE(r.flag_present);
  EXPECT_EQ(r.flag, 4);

  Bytes zero = Cat({T("G"), Fill(7, 0), B({0, 0, 0, 1})});
  ASSERT_EQ(DecodeCardPendingRequest(zero, &r), kMessageOk);
  EXPECT_EQ(r.card, "00000000000000");
  EXPECT_EQ(r.identifier, "01010100000000");

  // Dropping the last serial byte leaves 11 bytes, which is too short.
  zero.pop_back();
  EXPECT_EQ(DecodeCardPendingRequest(zero, &r), kMessageTooShort);
}

TEST(MessageRequestTest, Bit0AsksForTheMessage) {
  // The identifier plus the matrícula is one byte short of the fixed part, as the last check of
  // each person-query test shows.
  const Bytes head = Cat({T("8"), B({0x00, 0x00, 0x00, 0x12, 0x34, 0x56})});
  MessageRequest r;
  ASSERT_EQ(DecodeMessageRequest(Cat({head, B({0x03})}), &r), kMessageOk);
  EXPECT_EQ(r.matricula, "000000123456");
  EXPECT_EQ(r.request, 3);
  EXPECT_TRUE(r.wants_message);
  ASSERT_EQ(DecodeMessageRequest(Cat({head, B({0x02})}), &r), kMessageOk);
  EXPECT_FALSE(r.wants_message);
  EXPECT_EQ(DecodeMessageRequest(head, &r), kMessageTooShort);
}

TEST(TemplateRequestTest, SelectorAndMessageBit) {
  const Bytes head = Cat({T("y"), B({0x00, 0x00, 0x00, 0x12, 0x34, 0x56})});
  TemplateRequest r;
  ASSERT_EQ(DecodeTemplateRequest(Cat({head, B({0x07})}), &r), kMessageOk);
  EXPECT_EQ(r.selector, 3);
  EXPECT_TRUE(r.wants_message);
  ASSERT_EQ(DecodeTemplateRequest(Cat({head, B({0x02})}), &r), kMessageOk);
  EXPECT_EQ(r.selector, 2);
  EXPECT_FALSE(r.wants_message);
  // 0x04 sets only the message bit: no template, but the message is wanted.
  ASSERT_EQ(DecodeTemplateRequest(Cat({head, B({0x04})}), &r), kMessageOk);
  EXPECT_EQ(r.selector, 0);
  EXPECT_TRUE(r.wants_message);
  EXPECT_EQ(DecodeTemplateRequest(head, &r), kMessageTooShort);
}

}  // namespace
}  // namespace vonel
