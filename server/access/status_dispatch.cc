#include "server/access/status_dispatch.h"

namespace vonel {

StatusStep StatusDispatchI(char status_digit, bool substitute_valid) {
  const uint8_t status = StatusOf(status_digit);
  switch (status) {
    case 0:
    case 1:
    case 6:
      return {status, AccessStep::kProcessaRegS_Ret};
    case 2:
    case 3:
      // Statuses 2 and 3 still go to the checks, but as status 1.
      return {1, AccessStep::kProcessaRegS_Ret};
    case 4:
      if (substitute_valid) return {status, AccessStep::kSubstituteConsultation};
      // When the validity rule fails, status 4 goes to the checks as status 0.
      return {0, AccessStep::kProcessaRegS_Ret};
    default:  // 5, and 7 or more: refused without checks
      return {1, AccessStep::kPreparaGravaLog};
  }
}

StatusStep SubstituteContinuationI(char holder_status_digit) {
  switch (StatusOf(holder_status_digit)) {
    case 2:
      return {0, AccessStep::kPreparaGravaLog};
    case 6:
      return {6, AccessStep::kPreparaGravaLog};
    default:
      return {1, AccessStep::kPreparaGravaLog};  // 3 and any other
  }
}

StatusStep StatusDispatchV(const VDispatchInput& in) {
  const uint8_t status = StatusOf(in.status_digit);
  if (in.blocking_mode) {
    // Type 1 or 3 with status 2 or more is refused at once; with status 0 or 1 it falls through to
    // the blocking lists.
    if ((in.type_digit == 1 || in.type_digit == 3) && status >= 2) {
      return {1, AccessStep::kRefusalAnswer};
    }
    if (in.type_digit == 5) {
      if (!in.validity_holds) return {0, AccessStep::kProcessaRegCadastrado};
      if (status == 4) return {status, AccessStep::kSubstituteConsultation};
      return {1, AccessStep::kRefusalAnswer};
    }
    // Any other type digit carries the status unchanged to the blocking lists, e.g. type 2 with
    // status 3 stays 3.
    return {status, AccessStep::kSadCheck};
  }
  switch (status) {
    case 0:
    case 1:
    case 6:
      return {status, AccessStep::kProcessaRegCadastrado};
    case 2:
    case 8:
      // A biometric terminal lets people of category 2 through to the rules.
      if (in.template_family != '0' && in.category == '2') {
        return {status, AccessStep::kProcessaRegCadastrado};
      }
      return {1, AccessStep::kRefusalAnswer};
    case 4:
      if (in.validity_holds) return {status, AccessStep::kSubstituteConsultation};
      return {0, AccessStep::kProcessaRegCadastrado};
    case 7:
      return {0, AccessStep::kProcessaRegCadastrado};
    default:  // 3, 5, 9 or more
      return {1, AccessStep::kRefusalAnswer};
  }
}

StatusStep SubstituteContinuationV(char holder_status_digit, bool blocking_mode) {
  const AccessStep next =
      blocking_mode ? AccessStep::kSadCheck : AccessStep::kProcessaRegCadastrado;
  const uint8_t status = StatusOf(holder_status_digit);
  switch (status) {
    case 2:
    case 3:
      // Holder status 2 continues as 0, and 3 as 1.
      return {static_cast<uint8_t>(status - 2), next};
    case 6:
      // In blocking-list mode a holder of status 6 continues as 4.
      return {static_cast<uint8_t>(blocking_mode ? 4 : 6), next};
    case 7:
    case 8:
      return {0, next};
    default:
      return {1, AccessStep::kRefusalAnswer};
  }
}

// The family is compared as a character, not through StatusOf.
int TemplateArgument(bool templates_wanted, char template_family) {
  if (!templates_wanted) return 0;
  switch (template_family) {
    case '1':
      return 1;
    case '2':
    case '3':
      return 2;
    case '4':
    case '5':
      return 3;
    case '6':
    case '7':
      return 4;
    case '8':
      return 5;
    default:
      return 0;
  }
}

}  // namespace vonel
