/*
 * Reads the constexpr AccessCodeTable and ReleasedCodes, and PrepareAccessCode combines the
 * lookup, the release check and the 0xFF-to-30 storage mapping.
 */
#include "server/access/access_codes.h"

#include <algorithm>

namespace vonel {

uint8_t LookupAccessCode(int decision_code, int column) {
  if (decision_code < 0 || decision_code >= kDecisionCodes || column < 0 ||
      column >= kAccessColumns) {
    return kNoAccessCode;
  }
  return AccessCodeTable[static_cast<size_t>(decision_code)][static_cast<size_t>(column)];
}

bool IsReleasedCode(uint8_t access_code) {
  return std::find(ReleasedCodes.begin(), ReleasedCodes.end(), access_code) != ReleasedCodes.end();
}

uint8_t ReportedAccessCode(uint8_t reported_decision, uint8_t reported_column) {
  // Example: decision byte 0x8E masks to 14 and column byte 0x41 to 1, giving row 14, column 1,
  // which is 21.
  return LookupAccessCode(reported_decision & 0x7F, reported_column & 0x3F);
}

AccessCodeResult PrepareAccessCode(int decision_code, int column) {
  const uint8_t code = LookupAccessCode(decision_code, column);
  AccessCodeResult result;
  // Release is judged on the raw code, so 0xFF is never released.
  result.released = IsReleasedCode(code);
  result.access_code = StoredAccessCode(code);
  return result;
}

}  // namespace vonel
