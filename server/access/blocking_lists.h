// Blocking lists (BLOQST = 1): the two list descriptions "SAD" and "TIPO" name a field
// of the credential (two digits: 1-based position, one digit: length); a credential whose
// field is on a list is blocked unless it is on the list's exceptions.
#pragma once

#include <cstdint>
#include <string_view>

namespace vonel {

struct BlockingField {
  int position = 0;  // 1-based position in the credential
  int length = 0;
};

// "PPL": position PP (two decimal digits), length L (one digit).
BlockingField ParseBlockingDescription(std::string_view description);

// The credential's type digit by the TIPO field: the character at its position minus
// '0', or, for a field of length 2, the two-digit number that starts there. A position
// outside the credential gives 0.
int TypeDigit(std::string_view matricula, const BlockingField& tipo);

// The result bytes of the blocked answer ('Y', status1, status2, 0x01, 0x00):
// status1 = listed 0x08 | 0x30 | status; status2 = (tipo blocked XOR exception) 0x04 |
// (sad blocked XOR exception) 0x02.
struct BlockingResult {
  bool listed = false;
  bool sad_blocked = false;
  bool sad_exception = false;
  bool tipo_blocked = false;
  bool tipo_exception = false;
};
uint8_t BlockedStatus1(const BlockingResult& r, uint8_t status);
uint8_t BlockedStatus2(const BlockingResult& r);

}  // namespace vonel
