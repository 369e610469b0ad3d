/*
 * Tests the conversions with gtest, pinning the edge behaviour that callers depend on. That covers
 * lower-case and other non-hex characters mapping to 255, the wrap of an invalid high hex digit
 * and TwoDigits truncation. It also covers atoi-style parsing of partial digits and the bit
 * grouping of InputStateText. The firmware test makes a temporary file with mkstemp, rewrites it
 * too short and then removes it, checking that each failure leaves the version all zeros.
 */
#include "server/protocol/conversions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace vonel {
namespace {

TEST(ConversionsTest, HexDigitsAndText) {
  const std::pair<char, int> digits[] = {{'0', 0},   {'9', 9},   {'A', 10},  {'F', 15},
                                         {'a', 255}, {'G', 255}, {' ', 255}, {'\0', 255}};
  // Lower-case 'a' maps to 255, so only upper-case hexadecimal is accepted.
  for (auto [c, v] : digits) EXPECT_EQ(HexDigitValue(c), v) << c;
  EXPECT_EQ(NibbleChar(0), '0');
  EXPECT_EQ(NibbleChar(9), '9');
  EXPECT_EQ(NibbleChar(10), 'A');
  EXPECT_EQ(NibbleChar(15), 'F');

  const uint8_t bytes[] = {0x00, 0x12, 0x9A, 0xFF, 0x25};
  EXPECT_EQ(BytesToHex(bytes, 5), "00129AFF25");
  EXPECT_EQ(BytesToHex(bytes, 0), "");

  struct Case {
    const char* text;
    uint8_t byte;
  };
  // In the "a0" case, 'a' reads as 255 and 255*16 wraps to 0xF0.
  for (Case c : {Case{"00", 0x00}, Case{"9A", 0x9A}, Case{"FF", 0xFF}, Case{"4G", 0x4F},
                 Case{"G4", 0xF4}, Case{"a0", 0xF0}}) {
    // out starts at 0x55 so that a call that wrote nothing fails the check.
    uint8_t out = 0x55;
    HexToBytes(c.text, 1, &out);
    EXPECT_EQ(out, c.byte) << c.text;
  }
  uint8_t three[3];
  HexToBytes("081C00", 3, three);
  EXPECT_EQ(three[0], 0x08);
  EXPECT_EQ(three[1], 0x1C);
  EXPECT_EQ(three[2], 0x00);
}

TEST(ConversionsTest, DecimalForms) {
  const uint8_t bcd[] = {0x00, 0x09, 0x10, 0x59, 0x99};
  uint8_t bin[5];
  BcdToBinary(bcd, 5, bin);
  EXPECT_EQ(std::string(bin, bin + 5), std::string({0, 9, 10, 59, 99}));
  uint8_t pairs[3];
  DecimalPairsToBytes("071299", 3, pairs);
  EXPECT_EQ(pairs[0], 7);
  EXPECT_EQ(pairs[1], 12);
  EXPECT_EQ(pairs[2], 99);

  // Values from 100 to 255 keep the first two of their three digits, so 255 gives "25".
  const std::pair<unsigned, const char*> two[] = {{0, "00"},   {7, "07"},   {10, "10"}, {99, "99"},
                                                  {100, "10"}, {123, "12"}, {255, "25"}};
  for (auto [v, t] : two) EXPECT_EQ(TwoDigits(v), t) << v;
  EXPECT_EQ(ThreeDigits(0), "000");
  EXPECT_EQ(ThreeDigits(7), "007");
  EXPECT_EQ(ThreeDigits(999), "999");
  EXPECT_EQ(TwoDigitsValue("07"), 7);
  EXPECT_EQ(TwoDigitsValue("42x"), 42);
  EXPECT_EQ(TwoDigitsValue("1x"), 1);
  EXPECT_EQ(TwoDigitsValue("x1"), 0);
  // Only three characters are read, so "1234" gives 123.
  EXPECT_EQ(ThreeDigitsValue("1234"), 123);
  EXPECT_EQ(ThreeDigitsValue("007"), 7);

  const uint8_t w[] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(Word(w), 0x1234u);
  EXPECT_EQ(DoubleWord(w), 0x12345678u);
  const uint8_t top[] = {0xFF, 0xFF, 0xFF, 0xFE};
  EXPECT_EQ(DoubleWord(top), 0xFFFFFFFEu);
  EXPECT_EQ(FixedDecimal(42, 4), "0042");
  EXPECT_EQ(FixedDecimal(4294967295u, 10), "4294967295");
  EXPECT_EQ(FixedDecimal(0, 1), "0");
}

TEST(ConversionsTest, InputStateText) {
  const uint8_t three[] = {0x80, 0x00, 0x01};
  std::string text = InputStateText(three, 3);
  ASSERT_EQ(text.size(), 24u);
  EXPECT_EQ(text, "1" + std::string(22, '0') + "1");

  // Nine bytes: 24 inputs of three bits. 0b111 000 101 ... = '7' '0' '5'.
  uint8_t nine[9] = {0xE2, 0x80};  // 111 000 101 000 0...
  std::string groups = InputStateText(nine, 9);
  ASSERT_EQ(groups.size(), 24u);
  EXPECT_EQ(groups.substr(0, 4), "7050");
  EXPECT_EQ(groups.substr(4), std::string(20, '0'));
  // Fewer bytes than 24 groups need: the missing bits are zero.
  const uint8_t one[] = {0xFF};
  // 0xFF gives the groups 111 and 111, then 11 followed by a padded 0 bit, hence "776".
  EXPECT_EQ(InputStateText(one, 1), "776" + std::string(21, '0'));
}

TEST(ConversionsTest, FirmwareVersionsAndTheirOrder) {
  char path[] = "/tmp/vonel_fwXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Only the unique name is needed; the file is written again through ofstream.
  close(fd);
  {
    std::ofstream out(path, std::ios::binary);
    // The last six characters, "09141C", are the version, and the text before them is ignored.
    out << "firmware body ... 09141C";
  }
  uint8_t v[3];
  FirmwareVersion(path, v);
  EXPECT_EQ(v[0], 0x09);
  EXPECT_EQ(v[1], 0x14);
  EXPECT_EQ(v[2], 0x1C);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "0914";  // too short to hold a version
  }
  FirmwareVersion(path, v);
  EXPECT_EQ(v[0] | v[1] | v[2], 0);
  std::remove(path);
  // v[0] is set to a non-zero value so the check proves that the missing file zeroes the version
  // again.
  v[0] = 1;
  FirmwareVersion(path, v);  // gone
  EXPECT_EQ(v[0] | v[1] | v[2], 0);

  const uint8_t min[] = {0x08, 0x16, 0x00};
  const uint8_t same[] = {0x08, 0x16, 0x00};
  const uint8_t higher_last[] = {0x08, 0x16, 0x01};
  const uint8_t lower_middle[] = {0x08, 0x15, 0xFF};
  const uint8_t higher_first[] = {0x09, 0x00, 0x00};
  EXPECT_EQ(VersionNotLower(min, same), 1);
  EXPECT_EQ(VersionNotLower(min, higher_last), 1);
  // The middle byte 0x15, below 0x16, decides before the larger last byte is compared.
  EXPECT_EQ(VersionNotLower(min, lower_middle), 0);
  EXPECT_EQ(VersionNotLower(min, higher_first), 1);
  EXPECT_EQ(VersionNotLower(higher_first, min), 0);
}

}  // namespace
}  // namespace vonel
