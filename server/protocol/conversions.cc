/*
 * Converts terminal message fields between hexadecimal text, BCD, decimal digit text and
 * big-endian integers. It also reads a firmware version from the tail of a file and orders two
 * versions. The functions are stateless and independent, and each reads or writes as many bytes as
 * the count it is given implies.
 */
#include "server/protocol/conversions.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vonel {

uint8_t HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return 255;
}

char NibbleChar(uint8_t value) {
  value &= 0x0F;
  return static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10);
}

void HexToBytes(const char* text, size_t n, uint8_t* out) {
  for (size_t i = 0; i < n; ++i) {
    // The high digit is not masked, so a non-hex character gives 255, which wraps in the uint8_t
    // cast: "G4" yields 0xF4 while "4G" yields 0x4F.
    unsigned high = HexDigitValue(text[2 * i]);
    unsigned low = HexDigitValue(text[2 * i + 1]) & 0x0F;
    out[i] = static_cast<uint8_t>(high * 16 + low);
  }
}

void BcdToBinary(const uint8_t* bcd, size_t n, uint8_t* out) {
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<uint8_t>((bcd[i] >> 4) * 10 + (bcd[i] & 0x0F));
}

void DecimalPairsToBytes(const char* digits, size_t n, uint8_t* out) {
  for (size_t i = 0; i < n; ++i) {
    out[i] = static_cast<uint8_t>((digits[2 * i] - '0') * 10 + (digits[2 * i + 1] - '0'));
  }
}

std::string TwoDigits(unsigned value) {
  char text[16];
  snprintf(text, sizeof text, "%02u", value);
  // Only two characters are kept, so 123 formats as "123" and returns "12".
  return std::string(text, 2);
}

std::string ThreeDigits(unsigned value) {
  char text[16];
  // The % 1000 keeps the output at three digits, so 1234 gives "234".
  snprintf(text, sizeof text, "%03u", value % 1000);
  return text;
}

int TwoDigitsValue(const char* text) {
  // Copying into a terminated buffer stops atoi from reading past the two characters.
  char copy[3] = {text[0], text[1], '\0'};
  return std::atoi(copy);
}

int ThreeDigitsValue(const char* text) {
  char copy[4] = {text[0], text[1], text[2], '\0'};
  return std::atoi(copy);
}

uint32_t Word(const uint8_t* data) { return static_cast<uint32_t>(data[0]) << 8 | data[1]; }

uint32_t DoubleWord(const uint8_t* data) {
  return static_cast<uint32_t>(data[0]) << 24 | static_cast<uint32_t>(data[1]) << 16 |
         static_cast<uint32_t>(data[2]) << 8 | data[3];
}

std::string FixedDecimal(uint32_t value, int width) {
  char text[32];
  snprintf(text, sizeof text, "%0*u", width, value);
  return text;
}

std::string InputStateText(const uint8_t* data, size_t n) {
  // bit(i) is bit i counted from the most significant bit of data[0]; indexes past n bytes read 0,
  // which pads short inputs.
  auto bit = [&](size_t i) -> int { return i / 8 < n ? data[i / 8] >> (7 - i % 8) & 1 : 0; };
  std::string out;
  if (n == 3) {
    for (size_t i = 0; i < 24; ++i) out += static_cast<char>('0' + bit(i));
    return out;
  }
  for (size_t g = 0; g < 24; ++g) {
    // Group g takes bits 3g..3g+2, so 0xE2 0x80 splits as 111 000 101 000 and gives "7050".
    out += static_cast<char>('0' + (bit(3 * g) << 2 | bit(3 * g + 1) << 1 | bit(3 * g + 2)));
  }
  return out;
}

void FirmwareVersion(const std::string& path, uint8_t version[3]) {
  version[0] = version[1] = version[2] = 0;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return;
  // Only the end is read: the file may be a whole program image.
  constexpr std::streamoff kTail = 6;
  // A file shorter than six characters leaves the version zeroed.
  if (in.tellg() < kTail) return;
  char tail[kTail];
  if (!in.seekg(-kTail, std::ios::end) || !in.read(tail, kTail)) return;
  HexToBytes(tail, 3, version);
}

int VersionNotLower(const uint8_t a[3], const uint8_t b[3]) {
  for (int i = 0; i < 3; ++i) {
    // The first differing byte decides; equal versions return 1.
    if (b[i] != a[i]) return b[i] > a[i] ? 1 : 0;
  }
  return 1;
}

}  // namespace vonel
