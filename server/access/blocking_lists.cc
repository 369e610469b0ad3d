/*
 * Parses the three-character blocking descriptions, takes the credential's type value from the
 * TIPO field, and builds the two status bytes of the blocked answer.
 */
#include "server/access/blocking_lists.h"

#include "server/access/record_fields.h"

namespace vonel {

BlockingField ParseBlockingDescription(std::string_view description) {
  BlockingField field;
  field.position = DecimalValue(description.substr(0, 2));
  // A two-character description gives length 0.
  field.length = description.size() > 2 ? DecimalValue(description.substr(2, 1)) : 0;
  return field;
}

int TypeDigit(std::string_view matricula, const BlockingField& tipo) {
  if (tipo.position < 1 || static_cast<size_t>(tipo.position) > matricula.size()) return 0;
  const size_t at = static_cast<size_t>(tipo.position - 1);
  if (tipo.length == 2) return DecimalValue(matricula.substr(at, 2));
  // Any length other than 2 reads one character, so "043" reads a single digit.
  return matricula[at] - '0';
}

uint8_t BlockedStatus1(const BlockingResult& r, uint8_t status) {
  // 0x30 is always set, and status is ORed in: status 2 gives 0x32, and listed with status 0 gives
  // 0x38.
  return static_cast<uint8_t>((r.listed ? 0x08 : 0) | 0x30 | status);
}

uint8_t BlockedStatus2(const BlockingResult& r) {
  // A bit is set only when blocked and exception differ, so a blocked but excepted list clears it.
  return static_cast<uint8_t>(((r.tipo_blocked != r.tipo_exception) ? 0x04 : 0) |
                              ((r.sad_blocked != r.sad_exception) ? 0x02 : 0));
}

}  // namespace vonel
