// Conversions between the texts the database returns and the bytes the server keeps.
//
//   DigitPairsToBytes  "0800120013001800" -> 8, 0, 12, 0, 13, 0, 18, 0 (pairs of decimal
//                      digits, each one byte 0..99: time bands)
//   HexDigitsToBytes   "0A1B" -> 0x0A, 0x1B (templates)
//   BytesToHex         the reverse, upper case
//   DigitsToBcd        "20240131" -> 0x20, 0x24, 0x01, 0x31 (packed BCD, high half first)
//
// Each fills exactly the number of bytes asked for. A text that is too short or holds
// a character that is not a digit of its base gives 0 for the bytes it cannot fill, and
// the conversion reports false so that the caller can log the bad text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vonel {

bool DigitPairsToBytes(std::string_view text, size_t pairs, uint8_t* out);
bool HexDigitsToBytes(std::string_view text, size_t hex_digits, uint8_t* out);
std::string BytesToHex(const uint8_t* bytes, size_t count);
bool DigitsToBcd(std::string_view text, size_t digits, uint8_t* out);

}  // namespace vonel
