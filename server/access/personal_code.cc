/*
 * Converts between a six-digit PIN and its stored form by shifting character i by i plus an
 * offset.
 */
#include "server/access/personal_code.h"

namespace vonel {

std::string UnscramblePin(std::string_view stored, int offset) {
  std::string digits;
  for (size_t i = 0; i < stored.size() && i < kPinDigits; ++i) {
    // 'G' (71) at i 5 with offset 17 gives 71-5-17 = 49, which is '1'.
    digits +=
        static_cast<char>(static_cast<unsigned char>(stored[i]) - static_cast<int>(i) - offset);
  }
  return digits;
}

std::string ScramblePin(std::string_view digits, int offset) {
  std::string stored;
  for (size_t i = 0; i < digits.size() && i < kPinDigits; ++i) {
    stored +=
        static_cast<char>(static_cast<unsigned char>(digits[i]) + static_cast<int>(i) + offset);
  }
  return stored;
}

}  // namespace vonel
