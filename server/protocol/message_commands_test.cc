/*
 * Tests the PendingCommand readers, the catalogue builders, the command header and the decoders of
 * terminal answers to commands. Each case feeds literal bytes and checks the returned bytes or
 * result code. Pending and Command wrap the inputs so a case needs only a text or a row number and
 * a parameter.
 */
#include "server/protocol/message_commands.h"

#include <array>

#include <gtest/gtest.h>

#include "server/protocol/command_catalogue.h"
#include "server/protocol/message_command_answers.h"
#include "server/protocol/message_test_bytes.h"

namespace vonel {
namespace {

using namespace testing_bytes;

// Copies at most 19 characters and leaves the rest as zero bytes, so "107 " gives '1', '0', '7', a
// blank, then 15 zero bytes.
std::array<char, 19> Pending(std::string_view text) {
  std::array<char, 19> p{};
  for (size_t i = 0; i < p.size() && i < text.size(); ++i) p[i] = text[i];
  return p;
}

TEST(PendingCommandTest, NumberAndParameter) {
  // Status '1', number "49", a blank list selector, then "311213120000" padded with blanks up to
  // byte 18.
  const auto p = Pending("149 311213120000   ");
  EXPECT_EQ(PendingCommandNumber(p), 49);
  EXPECT_EQ(PendingCommandParameter(p), "311213120000");
  // Bytes 1-2 are "07", read as 7.
  EXPECT_EQ(PendingCommandNumber(Pending("107 ")), 7);
  // Selector '0', then the parameter "AB CD" cut at its blank.
  EXPECT_EQ(PendingCommandParameter(Pending("1070AB CD")), "AB");
  EXPECT_EQ(PendingCommandParameter(Pending("1070")), "");  // zero bytes end it too
  // A full 15-character parameter with no blank or zero byte comes back whole.
  EXPECT_EQ(PendingCommandParameter(Pending("1070123456789012345")), "123456789012345");
  // Bytes 1-2 "7x" keep their leading digit; "A1" has none and reads 0.
  EXPECT_EQ(PendingCommandNumber(Pending("17x")), 7);
  EXPECT_EQ(PendingCommandNumber(Pending("1A1")), 0);
}

// The kMaxPayload buffer keeps room from limiting the build. The raw result goes to `result`, and
// the bytes are trimmed to the returned length, or to nothing for a negative code.
Bytes Command(int32_t number, std::string_view parameter, int32_t* result = nullptr) {
  Bytes out(kMaxPayload);
  const int32_t n = BuildCatalogueCommand(number, parameter, out);
  if (result) *result = n;
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

TEST(CatalogueCommandTest, BuiltRows) {
  struct Case {
    int32_t number;
    std::string_view parameter;
    Bytes expected;
  };
  // Plain rows ignore the parameter text (row 6 with "ignored"). Row 18 uses only 4 hex
  // characters, so "1A2B99" equals "1A2B". Row 59 reads "0001" as 1. Row 49 turns "311213120000"
  // into 31 12 13 12 00 00 after '{' 0x01.
  const Case cases[] = {
      {1, "", T("a")},
      {6, "ignored", T("g0")},
      {12, "", T("\"")},
      {23, "", T("1")},
      {50, "", B({'{', 0x00})},
      {63, "", T("41")},
      {74, "", T("m2")},
      {18, "1A2B", B({'e', 0x1A, 0x2B, 0x00, 0x00})},
      {18, "1A2B99", B({'e', 0x1A, 0x2B, 0x00, 0x00})},
      {49, "311213120000", B({'{', 0x01, 0x31, 0x12, 0x13, 0x12, 0x00, 0x00})},
      {58, "17", B({'q', 17})},
      {60, "0", B({'P', 0})},
      {62, "255", B({'Q', 255})},
      {59, "0001", B({'r', 1})},
      {65, "ABCDEF012345", B({'U', 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    int32_t n = 0;
    EXPECT_EQ(Command(c.number, c.parameter, &n), c.expected);
    EXPECT_EQ(n, static_cast<int32_t>(c.expected.size()));
    // The length must also equal the catalogue row's, which ties the builder to CommandCatalogue.
    EXPECT_EQ(static_cast<size_t>(n), CommandCatalogue::Find(c.number)->length);
  }
}

TEST(CatalogueCommandTest, RowsNotBuiltHereAndBadParameters) {
  int32_t n = 0;
  // Numbers without a row (-1, 100) and rows built elsewhere, such as 19, give kMessageNotBuilt
  // even with a 12-character parameter.
  for (int32_t number : {0, 19, 20, 25, 26, 29, 38, 53, 66, 67, 76, 99, 100, -1}) {
    Command(number, "123456789012", &n);
    EXPECT_EQ(n, kMessageNotBuilt) << number;
  }
  // The inputs are too few hex characters (3 for 18, 11 for 49, none for 65), an empty or
  // out-of-range decimal (256, 1000, -1) and the non-digit "1x".
  const std::pair<int32_t, std::string_view> bad[] = {
      {18, "1A2"}, {49, "31121312000"}, {65, ""},   {58, ""},
      {58, "256"}, {59, "1x"},          {61, "-1"}, {62, "1000"},
  };
  for (const auto& [number, parameter] : bad) {
    Command(number, parameter, &n);
    EXPECT_EQ(n, kMessageBadInput) << number << " " << parameter;
  }
  // Row 6 needs two bytes ("g0"), so a one-byte buffer gives kMessageNoRoom.
  Bytes tiny(1);
  EXPECT_EQ(BuildCatalogueCommand(6, "", tiny), kMessageNoRoom);
}

TEST(CommandHeaderTest, CodeAndParameterByte) {
  Bytes out(2);
  // Row 38 gets a header although BuildCatalogueCommand refuses it.
  EXPECT_EQ(BuildCommandHeader(38, out), 2);
  EXPECT_EQ(out, B({'t', 0x00}));
  EXPECT_EQ(BuildCommandHeader(43, out), 2);
  EXPECT_EQ(out, T("B5"));
  EXPECT_EQ(BuildCommandHeader(100, out), kMessageBadInput);
}

TEST(CommandAnswerTest, RecognisingTheAnswer) {
  // Expected results: the first byte must equal the code, and an empty answer never matches. The
  // 16-character text is matched as a case-sensitive prefix. AnswerData drops the first byte, so
  // "-ABC" keeps 3.
  EXPECT_TRUE(AnswersCommand(T("a"), 'a'));
  EXPECT_FALSE(AnswersCommand(T("?"), 'a'));
  EXPECT_FALSE(AnswersCommand(Bytes{}, 'a'));
  EXPECT_TRUE(IsNotImplemented(T("NAO IMPLEMENTADO")));
  EXPECT_TRUE(IsNotImplemented(T("NAO IMPLEMENTADO!")));
  EXPECT_FALSE(IsNotImplemented(T("NAO IMPLEMENTAD")));
  EXPECT_FALSE(IsNotImplemented(T("NAO IMPLEMENTADx")));
  EXPECT_FALSE(IsNotImplemented(T("nao implementado")));
  EXPECT_EQ(AnswerData(T("-ABC")).size(), 3u);
  EXPECT_TRUE(AnswerData(Bytes{}).empty());
}

TEST(CommandAnswerTest, ResultAnswer) {
  ResultAnswer r;
  // Byte 1 is the result and the rest is data. Both 'g' and '&' are accepted here, 'm' is refused,
  // and one byte is too short.
  ASSERT_EQ(DecodeResultAnswer(B({'g', '1', 0xAB, 0xCD}), &r), kMessageOk);
  EXPECT_EQ(r.result, '1');
  EXPECT_EQ(r.data, B({0xAB, 0xCD}));
  ASSERT_EQ(DecodeResultAnswer(T("&0"), &r), kMessageOk);
  EXPECT_TRUE(r.data.empty());
  EXPECT_EQ(DecodeResultAnswer(T("&"), &r), kMessageTooShort);
  EXPECT_EQ(DecodeResultAnswer(T("m01"), &r), kMessageWrongIdentifier);
}

TEST(CommandAnswerTest, CountAnswer) {
  CountAnswer c;
  // Bytes 2-3 are big-endian: 0x01 0x00 gives 256; the second count 0x00 0x2A gives 42.
  ASSERT_EQ(DecodeCountAnswer(B({'m', '2', 0x01, 0x00, 0x00, 0x2A}), 74, &c), kMessageOk);
  EXPECT_EQ(c.kind, '2');
  EXPECT_EQ(c.count, 256);
  EXPECT_TRUE(c.second_present);
  EXPECT_EQ(c.second, 42);
  // Only command 74 with kind 2 carries the second count.
  ASSERT_EQ(DecodeCountAnswer(B({'m', '2', 0x00, 0x07, 0x00, 0x2A}), 31, &c), kMessageOk);
  EXPECT_FALSE(c.second_present);
  ASSERT_EQ(DecodeCountAnswer(B({'m', '1', 0x00, 0x07}), 74, &c), kMessageOk);
  EXPECT_FALSE(c.second_present);
  EXPECT_EQ(c.count, 7);
  // With command 74 and kind '2' six bytes are needed; three are too short even for command 31.
  EXPECT_EQ(DecodeCountAnswer(B({'m', '2', 0x00, 0x07, 0x00}), 74, &c), kMessageTooShort);
  EXPECT_EQ(DecodeCountAnswer(B({'m', '2', 0x00}), 31, &c), kMessageTooShort);
}

TEST(CommandAnswerTest, ForcedUpdateAndVersion) {
  ForcedUpdateAnswer f;
  // Byte 1 is the result and byte 2 the status, so two bytes are too short.
  ASSERT_EQ(DecodeForcedUpdateAnswer(B({'{', 1, 0x5A}), &f), kMessageOk);
  EXPECT_EQ(f.result, 1);
  EXPECT_EQ(f.status, 0x5A);
  EXPECT_EQ(DecodeForcedUpdateAnswer(B({'{', 1}), &f), kMessageTooShort);

  VersionAnswer v;
  ASSERT_EQ(DecodeVersionAnswer(B({'c', 0, 0x08, 0x16}), &v), kMessageOk);
  EXPECT_EQ(v.version, (std::array<uint8_t, 3>{0x08, 0x16, 0x00}));
  EXPECT_FALSE(v.model_present);
  // In a 13-byte answer, byte 11 (4) is the model and byte 12 (0x1C) the third version byte.
  ASSERT_EQ(DecodeVersionAnswer(B({'c', 0, 0x08, 0x10, 0, 0, 0, 0, 0, 0, 0, 4, 0x1C}), &v),
            kMessageOk);
  EXPECT_EQ(v.version, (std::array<uint8_t, 3>{0x08, 0x10, 0x1C}));
  EXPECT_TRUE(v.model_present);
  EXPECT_EQ(v.model, 4);
  // Any length other than 13 carries no model.
  ASSERT_EQ(DecodeVersionAnswer(B({'c', 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 4, 0x1C, 0}), &v),
            kMessageOk);
  EXPECT_FALSE(v.model_present);
  EXPECT_EQ(v.version[2], 0);
  EXPECT_EQ(DecodeVersionAnswer(B({'c', 0, 1}), &v), kMessageTooShort);
}

TEST(CommandAnswerTest, DeletedTemplates) {
  std::vector<std::string> ids;
  ASSERT_EQ(
      DecodeDeletedTemplates(
          Cat({T("n"), B({0, 0, 0, 0x12, 0x34, 0x56}), B({0x99, 0, 0, 0, 0, 1}), B({7, 7})}), &ids),
      kMessageOk);
  EXPECT_EQ(ids, (std::vector<std::string>{"000000123456", "990000000001"}));
  // ids held two entries before this call, so an empty list shows the decoder replaces the
  // vector's contents.
  ASSERT_EQ(DecodeDeletedTemplates(T("n"), &ids), kMessageOk);
  EXPECT_TRUE(ids.empty());
}

}  // namespace
}  // namespace vonel
