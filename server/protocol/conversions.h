// The small conversions with which the protocol engine reads and writes the fields of the
// terminal messages: BCD, binary, decimal digit pairs and upper-case hexadecimal text.
// All are plain functions on bytes; "digits" are the characters '0'..'9'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "server/protocol/field_text.h"  // BytesToHex, shared with the database layer

namespace vonel {

// '0'..'9' -> 0..9, 'A'..'F' -> 10..15, anything else -> 255.
uint8_t HexDigitValue(char c);
// 0..15 -> '0'..'9', 'A'..'F' (only the low four bits are used).
char NibbleChar(uint8_t value);

// n bytes -> 2n upper-case characters, high nibble first (BCD bytes give their digits):
// BytesToHex(data, n), declared with the database layer's text conversions.
// 2n characters -> n bytes: each pair is (value of the first) * 16 + (value of the second,
// low four bits kept).
void HexToBytes(const char* text, size_t n, uint8_t* out);

// n BCD bytes -> n bytes: high nibble * 10 + low nibble.
void BcdToBinary(const uint8_t* bcd, size_t n, uint8_t* out);
// 2n digits -> n bytes, each pair read as a decimal number 0..99.
void DecimalPairsToBytes(const char* digits, size_t n, uint8_t* out);

// 0..9 -> "0d"; 10..99 -> the two digits; 100 and above -> the first two of its three.
std::string TwoDigits(unsigned value);
// 0..999, zero-padded to three digits.
std::string ThreeDigits(unsigned value);
// The decimal value of two (three) characters: the leading digits, as a C library reads
// them ("1x" gives 1, "x1" gives 0).
int TwoDigitsValue(const char* text);
int ThreeDigitsValue(const char* text);

// Big-endian unsigned numbers of 2 and 4 bytes.
uint32_t Word(const uint8_t* data);
uint32_t DoubleWord(const uint8_t* data);

// `value` in decimal, left-padded with '0' to `width` digits.
std::string FixedDecimal(uint32_t value, int width);

// The input-state text: for 3 bytes, 24 characters '0'/'1', one per bit, most significant
// first; for any other count, the bytes' bits (most significant first, missing bits 0)
// read as 24 groups of three, each written as a digit '0'..'7'.
std::string InputStateText(const uint8_t* data, size_t n);

// The firmware version a file names: its last 6 characters read as hexadecimal text,
// 3 bytes; all zeros when the file cannot be opened or read.
void FirmwareVersion(const std::string& path, uint8_t version[3]);
// 1 when version b is not lower than version a (compared byte by byte, first byte
// first), else 0.
int VersionNotLower(const uint8_t a[3], const uint8_t b[3]);

}  // namespace vonel
