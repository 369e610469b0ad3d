// Status dispatch: where the access decision goes once the person's access record is in
// hand, by the status digit at position 22 (its low four bits), for I and V requests and
// after a substitute card's holder has been consulted. Pure tables; the steps they name
// are the states of the action machine.
#pragma once

#include <cstdint>

namespace vonel {

enum class AccessStep {
  kProcessaRegS_Ret,        // the checks of an I request
  kPreparaGravaLog,         // the decision code without checks
  kSubstituteConsultation,  // consult the holder of a substitute card (positions 403-414)
  kProcessaRegCadastrado,   // the checks and Y answer of a V request
  kRefusalAnswer,           // the fixed refusal answer
  kSadCheck,                // the blocking lists (blocking-list mode)
};

struct StatusStep {
  uint8_t status = 0;  // the status the next step works with
  AccessStep next = AccessStep::kPreparaGravaLog;
};

// The status of a status digit: its low four bits.
inline uint8_t StatusOf(char digit) { return static_cast<uint8_t>(digit & 0x0F); }

// I request. `substitute_valid`: the validity rule on positions 227-236 holds (asked only
// for status 4).
StatusStep StatusDispatchI(char status_digit, bool substitute_valid);
// After the holder of a substitute card was consulted for an I request.
StatusStep SubstituteContinuationI(char holder_status_digit);

struct VDispatchInput {
  char status_digit = '0';
  char template_family = '0';   // the terminal's
  char category = '0';          // Regisnovo position 14
  bool validity_holds = false;  // the validity rule on positions 227-236
  bool blocking_mode = false;   // BLOQST
  int type_digit = 0;           // blocking-list mode: the credential's type digit
};
// V request.
StatusStep StatusDispatchV(const VDispatchInput& in);
// After the holder of a substitute card was consulted for a V request.
StatusStep SubstituteContinuationV(char holder_status_digit, bool blocking_mode);

// The template argument of the person consultation: 0 unless templates are wanted; else
// by the terminal's template family '1' 1, '2'/'3' 2, '4'/'5' 3, '6'/'7' 4, '8' 5, other 0.
int TemplateArgument(bool templates_wanted, char template_family);

}  // namespace vonel
