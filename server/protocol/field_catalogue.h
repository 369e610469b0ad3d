// The field catalogue: how the value of each field of a card or an identifier (field
// codes 0..81) travels to a terminal. Each code has a size and an encoder that turns the
// value text the database holds into that many bytes. One table serves every message
// that carries field values: the update answer G to a pending-identification request,
// the field-update list of the pending lists and the smart-card update transfer.
//
//   encoder   rule                                                          codes
//   kBcd12    12 decimal digits packed two per byte (6 bytes)               0
//   kInt      the decimal value, unsigned, `size` bytes, most significant   1-12 17 21 61-66
//             first (size 1 or 2)                                           69; 24-26 29 32
//                                                                           35-38
//   kText     the text, cut or padded with spaces to `size`                 13 (6), 22 (32)
//   kByte2    the first two digits as one byte (their decimal value)        16
//   kPairs    `size` pairs of decimal digits, one byte each                 14 27 28 30 31 33
//                                                                           34 59 60 (5);
//                                                                           15 19 20 (3)
//   kAddress  5 bytes from 10 digits in pairs; then, when character 13 is   67
//             '.', 4 bytes from the 3-digit groups at characters 10, 14, 18
//             and 22; otherwise 2 bytes from the digit pairs at characters
//             10-13 and 2 zero bytes (9 bytes)
//   kOpt6     11 spaces: 6 spaces; otherwise the first character, then 5    18
//             bytes from the digit pairs at characters 1-10
//   kBand     one band hhmmhhmm in 3 bytes: start and end minute s, e give  53-58
//             s mod 256, ((s div 256) AND 7) * 16 + e div 256, e mod 256
//   kBands    seven bands (56 digits) in 21 bytes                           23 39-52
//   kStamp    12 digits packed (6 bytes), 5 bytes from the digit pairs at   80 81
//             characters 12-21, then the digit at character 22 (12 bytes)
//   kZero     `size` zero bytes                                             68 70-79 (2)
//
// A value shorter than its encoder reads is taken as if padded: with '0' where digits are
// read, with spaces where text is copied. Pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vonel {

inline constexpr int kFieldCodeMax = 81;

enum class FieldEncoder : uint8_t {
  kBcd12,
  kInt,
  kText,
  kByte2,
  kPairs,
  kAddress,
  kOpt6,
  kBand,
  kBands,
  kStamp,
  kZero,
};

struct FieldSpec {
  FieldEncoder encoder = FieldEncoder::kZero;
  uint8_t size = 0;  // bytes the encoder writes
};

// The catalogue entry of `code`; nullopt outside 0..81.
std::optional<FieldSpec> FieldOf(int code);

// Writes the encoded value of field `code` into out[0, size). Returns the size, or -1
// when the code has no entry or `out` is shorter than the size (nothing is written).
int EncodeField(int code, std::string_view value, std::span<uint8_t> out);

// One band hhmmhhmm packed into 3 bytes (the band packing of the loads as well).
void PackBand(std::string_view hhmmhhmm, uint8_t out[3]);

}  // namespace vonel
