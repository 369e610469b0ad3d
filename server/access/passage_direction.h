// The direction of a passage as the request carries it: 0 entry, 1 exit.
#pragma once

#include <cstdint>

namespace vonel {

inline constexpr uint8_t kEntry = 0;
inline constexpr uint8_t kExit = 1;

}  // namespace vonel
