/*
 * Finds which payload bytes hold a personal code so that frame dumps can hide them. The direction,
 * the identifier and a flag bit decide.
 */
#include "server/protocol/personal_code_bytes.h"

#include "server/protocol/message_layout.h"

namespace vonel {

DumpMask PersonalCodeBytes(std::span<const uint8_t> payload, FrameSide side) {
  DumpMask mask;
  if (payload.empty()) return mask;
  if (side == FrameSide::kFromTerminal) {
    namespace i = wire::identification;
    // Checking the size before reading the flag byte keeps the read inside the payload.
    if (payload[0] == kIdIdentification && payload.size() > i::kFlags &&
        (payload[i::kFlags] & kFlagPin) != 0) {
      mask.Add(i::kPin, i::kPin + i::kPinBytes);
    }
    return mask;
  }
  namespace a = wire::access_answer;
  // The answer to a repeat request (the duress templates) has no block flags.
  if (payload[0] == kIdAccessAnswer && payload.size() > a::kBlockFlags &&
      payload.size() != a::kRepeatSize && (payload[a::kBlockFlags] & kBlockPin) != 0) {
    mask.Add(a::kBlocks, a::kBlocks + a::kPinBytes);
  }
  return mask;
}

}  // namespace vonel
