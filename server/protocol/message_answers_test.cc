/*
 * Checks the answer builders byte for byte against payloads written out by hand with the test byte
 * helpers. Built runs a builder on a kMaxPayload buffer prefilled with 0xEE and trims the buffer
 * to the returned length, so a failed build yields an empty vector as well as a test failure. A
 * table test covers the fixed short answers; separate tests cover block order and flags, template
 * block sizes per family, and the inputs the builders must refuse.
 */
#include "server/protocol/message_answers.h"

#include <gtest/gtest.h>

#include "server/protocol/message_test_bytes.h"

namespace vonel {
namespace {

using namespace testing_bytes;

// Runs a builder into a payload-sized buffer and returns what it wrote.
template <typename F>
Bytes Built(F build) {
  // The 0xEE fill makes unwritten bytes stand out if a builder returns a length longer than what
  // it wrote.
  Bytes out(kMaxPayload, 0xEE);
  const int32_t n = build(std::span<uint8_t>(out));
  EXPECT_GT(n, 0);
  // A negative result becomes an empty vector, so the comparison that follows fails instead of a
  // cast turning the error code into a huge size.
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// It is exactly the display message length, so it is sent neither cut nor padded.
const std::string_view kMessage = "BOM DIA, BEM VINDO A EMPRESA XYZ";  // 32 characters

TEST(AnswersTest, FixedAnswers) {
  struct Case {
    const char* name;
    Bytes built;
    Bytes expected;
  };
  // Some expected payloads show the rules at work: "OLA" plus 29 blanks makes the 32-character
  // message, serial 0x0001E240 goes high byte first as 00 01 E2 40, and a black-listed unknown
  // person gets flags 1 of 0x38, the PIN flag and three zero bytes.
  const Case cases[] = {
      {"Z", Built([](auto o) { return BuildAcknowledgement(o); }), T("Z")},
      {"short", Built([](auto o) { return BuildShortAccessAnswer(0x3A, 0x06, 0x01, false, o); }),
       B({'Y', 0x3A, 0x06, 0x01, 0x00})},
      {"short with PIN", Built([](auto o) { return BuildShortAccessAnswer(1, 2, 3, true, o); }),
       B({'Y', 1, 2, 3, 0x01, 0, 0, 0})},
      {"refusal", Built([](auto o) { return BuildRefusalAnswer(3, false, o); }),
       B({'Y', 3, 0x80, 0x00, 0x00})},
      {"refusal with PIN", Built([](auto o) { return BuildRefusalAnswer(1, true, o); }),
       B({'Y', 1, 0x80, 0x00, 0x01, 0, 0, 0})},
      {"unknown person", Built([](auto o) { return BuildUnknownPersonAnswer(false, false, o); }),
       B({'Y', 0x32, 0x00, 0x99, 0x00})},
      {"unknown person, black-listed",
       Built([](auto o) { return BuildUnknownPersonAnswer(true, true, o); }),
       B({'Y', 0x38, 0x00, 0x99, 0x01, 0, 0, 0})},
      {"benefit", Built([](auto o) { return BuildBenefitAnswer(0x34, o); }),
       B({'Y', 0x34, 0x80, 0x00, 0x00, 0x90})},
      {"J", Built([](auto o) { return BuildDecisionAnswer(17, std::nullopt, o); }),
       B({'J', 17, 0})},
      {"J with message", Built([](auto o) { return BuildDecisionAnswer(16, kMessage, o); }),
       Cat({B({'J', 16, 1}), T(kMessage)})},
      {"J with a short message", Built([](auto o) { return BuildDecisionAnswer(3, "OLA", o); }),
       Cat({B({'J', 3, 1}), T("OLA"), Fill(29, ' ')})},
      {"G without updates", Built([](auto o) { return BuildNoPendingAnswer(0x0001E240, o); }),
       Cat({B({'G', 0x00, 0x01, 0xE2, 0x40}), T("SEMPENDENCIA")})},
      {"8 with message", Built([](auto o) { return BuildMessageAnswer(kMessage, o); }),
       Cat({B({'8', 1}), T(kMessage)})},
      {"8 without message", Built([](auto o) { return BuildMessageAnswer(std::nullopt, o); }),
       B({'8', 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.built, c.expected);
  }
  // 1 identifier byte, 4 serial bytes and 12 characters of text make 17.
  EXPECT_EQ(Built([](auto o) { return BuildNoPendingAnswer(1, o); }).size(), 17u);
}

TEST(AnswersTest, PositionByteReadsTheCharactersAsHex) {
  // Characters that look decimal are read as hex, so '9','9' gives 0x99, not 99.
  EXPECT_EQ(PositionByte('9', '9'), 0x99);
  EXPECT_EQ(PositionByte('0', '3'), 0x03);
  EXPECT_EQ(PositionByte('1', '2'), 0x12);
}

TEST(AccessAnswerTest, SmallestFullAnswer) {
  AccessAnswer a;
  a.flags1 = 0x30;
  a.flags2 = 0x40;
  a.position = 0x99;
  a.decision_bits = 0xFF;  // only bits 4-7 are the decision's
  a.trailer = 0x05;
  // With no blocks, the answer is the five header bytes plus the trailer, and 0xF0 is the decision
  // bits with no block bits.
  EXPECT_EQ(Built([&](auto o) { return BuildAccessAnswer(a, o); }),
            B({'Y', 0x30, 0x40, 0x99, 0xF0, 0x05}));
}

TEST(AccessAnswerTest, BlocksInOrder) {
  const Bytes area_a = Ramp(413, 0x00);
  const Bytes area_b = Ramp(413, 0x80);
  AccessAnswer a;
  a.flags1 = 0x10;
  a.flags2 = 0x01;
  a.position = 0x03;
  a.decision_bits = 0x20;
  a.pin = "012345";
  a.message = kMessage;
  a.template_family = '2';
  a.first_template = true;
  a.first_area = area_a;
  a.second_template = true;
  a.second_area = area_b;
  a.template_level = 3;
  a.trailer = 0x0A;
  // Block flags 0x2F are decision bits 0x20 plus the four present blocks; "012345" is packed as 01
  // 23 45; family '2' sends 348 bytes of each 413-byte area; then come level 3 and trailer 0x0A.
  const Bytes expected = Cat({B({'Y', 0x10, 0x01, 0x03, 0x2F, 0x01, 0x23, 0x45}), T(kMessage),
                              Bytes(area_a.begin(), area_a.begin() + 348),
                              Bytes(area_b.begin(), area_b.begin() + 348), B({3, 0x0A})});
  EXPECT_EQ(Built([&](auto o) { return BuildAccessAnswer(a, o); }), expected);
}

TEST(AccessAnswerTest, TemplateBlockSizeByFamily) {
  const Bytes area = Ramp(413, 1);
  struct Case {
    char family;
    size_t block;
  };
  // Access block sizes by family: '1' is 9 bytes, '2' is 348, '4', '6' and '8' are 413, and '0',
  // '3', '5' and '7' send nothing.
  const Case cases[] = {{'1', 9},   {'2', 348}, {'3', 0},   {'4', 413}, {'5', 0},
                        {'6', 413}, {'7', 0},   {'8', 413}, {'0', 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    AccessAnswer a;
    a.template_family = c.family;
    a.first_template = true;
    a.first_area = area;
    a.template_level = 1;
    const Bytes out = Built([&](auto o) { return BuildAccessAnswer(a, o); });
    // Five header bytes, the block, then the level byte and the trailer.
    ASSERT_EQ(out.size(), 5 + c.block + 2);
    EXPECT_EQ(out[4], kBlockFirstTemplate);  // the flag is set even for an empty block
    EXPECT_EQ(Bytes(out.begin() + 5, out.begin() + 5 + static_cast<long>(c.block)),
              Bytes(area.begin(), area.begin() + static_cast<long>(c.block)));
  }
}

TEST(AccessAnswerTest, RejectsWhatTheLayoutCannotCarry) {
  Bytes out(kMaxPayload);
  AccessAnswer a;
  // Five characters cannot fill the three PIN bytes.
  a.pin = "12345";
  EXPECT_EQ(BuildAccessAnswer(a, out), kMessageBadInput);
  a.pin.reset();
  const Bytes small_area(100);
  a.template_family = '4';
  a.second_template = true;
  // Family '4' needs 413 bytes, so a 100-byte area is refused.
  a.second_area = small_area;
  EXPECT_EQ(BuildAccessAnswer(a, out), kMessageBadInput);
  a.second_template = false;
  Bytes tiny(5);
  // Even the smallest full answer is 6 bytes, so a 5-byte buffer reports no room, not bad input.
  EXPECT_EQ(BuildAccessAnswer(a, tiny), kMessageNoRoom);
}

TEST(RepeatAnswerTest, IdentifierAndTheSecondBlock) {
  const Bytes block = Ramp(500, 7);
  const Bytes out = Built([&](auto o) { return BuildRepeatAnswer(block, o); });
  // Only 413 of the 500 bytes follow the 'Y'.
  ASSERT_EQ(out.size(), 414u);
  EXPECT_EQ(out, Cat({T("Y"), Bytes(block.begin(), block.begin() + 413)}));
  Bytes buf(kMaxPayload);
  // A block one byte short of the repeat size is refused.
  EXPECT_EQ(BuildRepeatAnswer(Ramp(412), buf), kMessageBadInput);
}

TEST(TemplateAnswerTest, SelectorBlocksAndMessage) {
  const Bytes a = Ramp(413, 0);
  const Bytes b = Ramp(413, 100);
  auto build = [&](uint8_t selector, char family, bool message) {
    TemplateAnswer t;
    t.selector = selector;
    t.template_family = family;
    t.first_block = a;
    t.second_block = b;
    if (message) t.message = kMessage;
    return Built([&](auto o) { return BuildTemplateAnswer(t, o); });
  };
  const Bytes a348(a.begin(), a.begin() + 348);
  const Bytes b348(b.begin(), b.begin() + 348);
  // Byte 1 is the selector with 4 added for a message: 3 gives 7, and 0 gives 4.
  EXPECT_EQ(build(3, '2', true), Cat({B({'y', 7}), a348, b348, T(kMessage)}));
  EXPECT_EQ(build(0, '2', true), Cat({B({'y', 4}), T(kMessage)}));
  EXPECT_EQ(build(0, '2', false), B({'y', 0}));
  EXPECT_EQ(build(1, '2', false), Cat({B({'y', 1}), a348}));
  // Query sizes differ from access sizes: family '5' sends all 413 bytes here, while the access
  // table gives it 0.
  EXPECT_EQ(build(2, '5', false), Cat({B({'y', 2}), a}));

  Bytes out(kMaxPayload);
  TemplateAnswer bad;
  bad.selector = 4;
  EXPECT_EQ(BuildTemplateAnswer(bad, out), kMessageBadInput);
  TemplateAnswer missing;
  missing.selector = 3;
  missing.first_block = a;
  // Selector 3 needs two blocks, so the empty second_block makes it fail.
  EXPECT_EQ(BuildTemplateAnswer(missing, out), kMessageBadInput);
}

TEST(PendingUpdateAnswerTest, Layout) {
  const Bytes header = B({1, 2, 3, 4, 5, 6, 7, 8, 9});
  const Bytes updates = T("ABCDE");
  const Bytes out = Built([&](auto o) {
    return BuildPendingUpdateAnswer("31121312000007", 0x01020304, header, updates, o);
  });
  // The 14 hex characters become 7 bytes, followed by serial 0x01020304 high byte first.
  EXPECT_EQ(out,
            Cat({B({'G', 0x31, 0x12, 0x13, 0x12, 0x00, 0x00, 0x07, 1, 2, 3, 4}), header, updates}));
  EXPECT_EQ(out.size(), 21u + updates.size());

  Bytes buf(kMaxPayload);
  // 13 characters instead of 14 are refused.
  EXPECT_EQ(BuildPendingUpdateAnswer("3112131200000", 1, header, updates, buf), kMessageBadInput);
  EXPECT_EQ(BuildPendingUpdateAnswer("31121312000007", 1, B({1, 2}), updates, buf),
            kMessageBadInput);
  // 1004 update bytes plus the fixed part do not fit kMaxPayload, so the builder reports no room.
  EXPECT_EQ(BuildPendingUpdateAnswer("31121312000007", 1, header, Fill(1004, 0), buf),
            kMessageNoRoom);
}

}  // namespace
}  // namespace vonel
