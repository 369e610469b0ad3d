// The field catalogue's encoders, code by code, and the field updates built from the
// database's lists: the presence map, the values behind each other, the entries refused,
// and the G answer that carries them.
#include "server/protocol/field_catalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "server/protocol/card_updates.h"
#include "server/protocol/message_answers.h"
#include "server/protocol/message_test_bytes.h"

namespace vonel {
namespace {

using namespace testing_bytes;

Bytes Encoded(int code, std::string_view value) {
  Bytes out(40, 0xEE);
  const int n = EncodeField(code, value, out);
  EXPECT_GT(n, 0) << code;
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

TEST(FieldCatalogueTest, EachEncoderByteForByte) {
  struct Case {
    int code;
    std::string value;
    Bytes expected;
  };
  const Case cases[] = {
      {1, "7", B({7})},
      {69, "255", B({0xFF})},
      {24, "300", B({0x01, 0x2C})},    // two bytes, most significant first
      {24, "70000", B({0x11, 0x70})},  // the low bytes of a larger value
      {13, "ABC", Cat({T("ABC"), T("   ")})},
      {22, "BOM DIA", Cat({T("BOM DIA"), Fill(25, ' ')})},
      {16, "07", B({0x07})},
      {16, "12", B({0x0C})},  // the two digits' decimal value
      {14, "3112491200", B({31, 12, 49, 12, 0})},
      {15, "0102", B({1, 2, 0})},  // a short value reads as padded with '0'
      {0, "201212312359", B({0x20, 0x12, 0x12, 0x31, 0x23, 0x59})},
      {18, "           ", Fill(6, ' ')},
      {18, "A0102030405", B({'A', 1, 2, 3, 4, 5})},
      {67, "0102030405192.168.001.025", B({1, 2, 3, 4, 5, 192, 168, 1, 25})},
      {67, "01020304050607", B({1, 2, 3, 4, 5, 6, 7, 0, 0})},
      // 08:00 (480) to 18:00 (1080): 480 = 1*256 + 224, 1080 = 4*256 + 56.
      {53, "08001800", B({224, 0x14, 56})},
      {23, "0800180000000000", Cat({B({224, 0x14, 56}), Fill(18, 0)})},
      {80, "20121231235901020304057", B({0x20, 0x12, 0x12, 0x31, 0x23, 0x59, 1, 2, 3, 4, 5, 7})},
      {75, "99", B({0, 0})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encoded(c.code, c.value), c.expected) << "code " << c.code << " " << c.value;
  }
}

TEST(FieldCatalogueTest, SizesAndCodesWithoutEntry) {
  const std::pair<int, int> sizes[] = {{0, 6},   {12, 1}, {13, 6}, {18, 6}, {22, 32},
                                       {23, 21}, {29, 2}, {53, 3}, {60, 5}, {67, 9},
                                       {68, 2},  {79, 2}, {81, 12}};
  for (auto [code, size] : sizes) EXPECT_EQ(FieldOf(code)->size, size) << code;
  EXPECT_FALSE(FieldOf(82));
  EXPECT_FALSE(FieldOf(-1));
  Bytes small(2);
  EXPECT_EQ(EncodeField(82, "1", small), -1);
  EXPECT_EQ(EncodeField(22, "X", small), -1);  // 32 bytes do not fit in 2
}

TEST(FieldUpdatesTest, PresenceMapBits) {
  struct Case {
    std::string campos;
    Bytes map;
  };
  const Case cases[] = {
      {"1[22[;", B({0x01, 0, 0, 0x02, 0, 0, 0, 0, 0})},
      {"69[;", B({0, 0x40, 0, 0, 0, 0, 0, 0, 0})},
      {"80[81[;", B({0, 0x30, 0, 0, 0, 0, 0, 0, 0})},
      {"9[12[13[68[;", B({0, 0x09, 0x01, 0, 0, 0, 0, 0, 0x80})},
      {"70[79[;", B({0, 0, 0, 0, 0, 0, 0, 0, 0})},  // values carried, no bit
  };
  for (const Case& c : cases) {
    const FieldUpdates u = BuildFieldUpdates(c.campos, "1[2[3[4[;", 1003);
    EXPECT_EQ(Bytes(u.map.begin(), u.map.end()), c.map) << c.campos;
    EXPECT_TRUE(u.refused.empty()) << c.campos;
  }
}

TEST(FieldUpdatesTest, ValuesFollowEachOtherAtFullSizeAndTheListsEnd) {
  FieldUpdates u = BuildFieldUpdates("1[22[70[;5[", "07[BOM DIA[X[;9[", 1003);
  EXPECT_EQ(u.values, Cat({B({7}), T("BOM DIA"), Fill(25, ' '), B({0, 0})}));
  EXPECT_EQ(u.codes, (std::vector<int>{1, 22, 70}));
  // The code 0 ends the lists as ';' does.
  u = BuildFieldUpdates("3[0[4[", "1[2[3[", 1003);
  EXPECT_EQ(u.codes, (std::vector<int>{3}));
  u = BuildFieldUpdates("", "", 1003);
  EXPECT_TRUE(u.codes.empty());
}

TEST(FieldUpdatesTest, EntriesTheTerminalCouldNotTakeAreRefusedTheOthersGo) {
  // A code without a catalogue entry, a repeated code, a code that is not a number.
  FieldUpdates u = BuildFieldUpdates("1[82[1[x[2[;", "5[6[7[8[9[;", 1003);
  EXPECT_EQ(u.codes, (std::vector<int>{1, 2}));
  EXPECT_EQ(u.values, B({5, 9}));
  ASSERT_EQ(u.refused.size(), 3u);
  EXPECT_EQ(u.refused[0], "campo 82 recusado: codigo fora do catalogo");
  EXPECT_EQ(u.refused[1], "campo 1 recusado: codigo repetido");
  EXPECT_EQ(u.refused[2], "campo x recusado: codigo fora do catalogo");
  // Values that would pass the room are left out; smaller ones after them still go.
  u = BuildFieldUpdates("22[23[1[;", "A[B[3[;", 40);
  EXPECT_EQ(u.codes, (std::vector<int>{22, 1}));
  EXPECT_EQ(u.values.size(), 33u);
  EXPECT_EQ(u.refused, (std::vector<std::string>{"campo 23 recusado: mensagem cheia"}));
}

TEST(FieldUpdatesTest, UpdateAnswerNeverExceedsTheChannel) {
  // Every code of the catalogue twice: without the refusal of repeated codes the values
  // would run past the 1024 bytes of a channel.
  std::string campos, valores;
  for (int round = 0; round < 2; ++round) {
    for (int code = 1; code <= 81; ++code) {
      campos += std::to_string(code) + "[";
      valores += "1[";
    }
  }
  const FieldUpdates u = BuildFieldUpdates(campos, valores, kMaxPayload - 21);
  EXPECT_LE(u.values.size(), kMaxPayload - 21);
  Bytes out(kMaxPayload);
  const int32_t n = BuildPendingUpdateAnswer("01010100000000", 300, u.map, u.values, out);
  ASSERT_GT(n, 0);
  EXPECT_LE(n, static_cast<int32_t>(kMaxPayload));
  EXPECT_EQ(static_cast<size_t>(n), 21 + u.values.size());
  EXPECT_EQ(u.values.size(), 526u);  // each code once, at its full size
  EXPECT_EQ(u.refused.size(), 81u);  // the second round: every code repeated
}

TEST(FieldUpdatesTest, UpdateAnswerLayout) {
  const FieldUpdates u = BuildFieldUpdates("1[22[;", "7[OLA[;", 1003);
  Bytes out(kMaxPayload);
  const int32_t n = BuildPendingUpdateAnswer("20121231235959", 300, u.map, u.values, out);
  out.resize(static_cast<size_t>(n));
  EXPECT_EQ(out, Cat({B({'G',  0x20, 0x12, 0x12, 0x31, 0x23, 0x59, 0x59, 0x00, 0x00, 0x01,
                         0x2C, 0x01, 0,    0,    0x02, 0,    0,    0,    0,    0,    7}),
                      T("OLA"), Fill(29, ' ')}));
  EXPECT_EQ(n, 21 + 1 + 32);
}

}  // namespace
}  // namespace vonel
