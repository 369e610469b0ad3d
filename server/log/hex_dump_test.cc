#include "server/log/hex_dump.h"

#include <gtest/gtest.h>

#include <vector>

namespace vonel {
namespace {

TEST(HexDumpTest, LinesOfTwentyEightBytesWithMaskedBytesHidden) {
  std::vector<uint8_t> data(56);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 5);
  std::vector<std::string> lines = HexDumpLines(data);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 28u * 3);
  EXPECT_EQ(lines[0].substr(0, 12), " 00 05 0A 0F");
  EXPECT_EQ(lines[1].substr(0, 6), " 8C 91");
  EXPECT_EQ(HexDumpLines(std::span(data).first(29)).size(), 2u);
  EXPECT_EQ(HexDumpLines(std::span(data).first(29))[1], " 8C");
  EXPECT_TRUE(HexDumpLines({}).empty());

  DumpMask mask;
  mask.Add(1, 3);
  mask.Add(27, 29);  // across the line break
  lines = HexDumpLines(std::span(data).first(30), mask);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 12), " 00 ** ** 0F");
  EXPECT_EQ(lines[0].substr(81), " **");
  EXPECT_EQ(lines[1], " ** 91");

  // More ranges than the mask holds widen the last one: nothing asked for is shown.
  DumpMask many;
  for (size_t i = 0; i < 12; i += 2) many.Add(i, i + 1);
  for (size_t i = 0; i < 12; i += 2) EXPECT_TRUE(many.Hides(i)) << i;
}

}  // namespace
}  // namespace vonel
