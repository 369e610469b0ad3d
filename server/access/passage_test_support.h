// Passage times for the access rule tests, from decimal values.
#pragma once

#include <cstdint>

#include "server/protocol/message_layout.h"

namespace vonel::test {

inline uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

// A passage at hh:mm on DD/MM/YY (two-digit year), weekday 1 (Sunday) .. 7.
inline PassageTime At(int hh, int mm, int dd, int mo, int yy, int weekday = 2) {
  return PassageTime{Bcd(hh), Bcd(mm), Bcd(dd), Bcd(mo), Bcd(yy), static_cast<uint8_t>(weekday)};
}

}  // namespace vonel::test
