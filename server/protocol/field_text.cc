/*
 * Converts digit texts to bytes and bytes to hex text. The three decoders share Convert, which
 * reads the character pair at 2k for byte k and combines it as high times base plus low; they
 * differ only in the base and in which characters count as digits. Every requested byte is
 * written, with 0 for a missing or bad pair, and the result is false if any pair failed.
 */
#include "server/protocol/field_text.h"

namespace vonel {

namespace {

int DecimalDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads two digits at `i` in base `base` as high and low part; -1 when missing or bad.
int Pair(std::string_view text, size_t i, int base, int (*digit)(char)) {
  // i + 1 must lie inside the text, so "123" gives a pair at 0 but none at 2.
  if (i + 1 >= text.size()) return -1;
  int hi = digit(text[i]), lo = digit(text[i + 1]);
  if (hi < 0 || lo < 0) return -1;
  return hi * base + lo;
}

bool Convert(std::string_view text, size_t count, uint8_t* out, int base, int (*digit)(char)) {
  bool good = true;
  // The loop does not stop at a bad pair, so later good pairs are still converted and every one of
  // the count bytes is set.
  for (size_t k = 0; k < count; ++k) {
    int v = Pair(text, 2 * k, base, digit);
    if (v < 0) {
      good = false;
      v = 0;
    }
    out[k] = static_cast<uint8_t>(v);
  }
  return good;
}

}  // namespace

bool DigitPairsToBytes(std::string_view text, size_t pairs, uint8_t* out) {
  return Convert(text, pairs, out, 10, DecimalDigit);
}

bool HexDigitsToBytes(std::string_view text, size_t hex_digits, uint8_t* out) {
  // An odd digit count drops the last digit: 5 digits give 2 bytes.
  return Convert(text, hex_digits / 2, out, 16, HexDigit);
}

bool DigitsToBcd(std::string_view text, size_t digits, uint8_t* out) {
  // Base 16 with decimal digits packs BCD: "31" gives 3 × 16 + 1 = 0x31, and a hex letter such as
  // "3A" counts as bad.
  return Convert(text, digits / 2, out, 16, DecimalDigit);
}

std::string BytesToHex(const uint8_t* bytes, size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(2 * count);
  for (size_t i = 0; i < count; ++i) {
    // High nibble first, from the upper-case table: 0x1B gives "1B".
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace vonel
