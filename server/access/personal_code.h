// The person's personal code (PIN). The access record stores its six digits scrambled:
// character i (0..5) of the stored form is the digit character plus i plus an offset
// that the database's writer of access records uses too (its parameter
// SENHA_DESLOCAMENTO, 17 unless changed there). The server's offset is the built-in
// setting PinOffset() (common/builtin_settings.h, VONEL_PIN_OFFSET).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/builtin_settings.h"

namespace vonel {

inline constexpr int kPinDigits = 6;

// The six digits of a stored (scrambled) personal code; a stored form shorter than six
// characters gives fewer.
std::string UnscramblePin(std::string_view stored, int offset = kDefaultPinOffset);
// The stored form of six digits (the inverse, for tests and tools).
std::string ScramblePin(std::string_view digits, int offset = kDefaultPinOffset);

}  // namespace vonel
