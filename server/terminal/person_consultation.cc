/*
 * Looks up a person's access record and picks the action machine's next state from its status
 * digit. ConsultPerson is a shared lookup step: callers set on_found, on_not_found and on_failure
 * on the terminal before entering it, as ConsultSubstituteHolder does for the holder named in the
 * access record. DispatchStatusI and DispatchStatusV map the status digit, with the validity rule,
 * to a status and the next step. PersonNotFound checks the list for a matrícula that has no
 * record. A failing database call returns with the state unchanged, so the machine reruns the
 * routine while tr.retry1 or tr.consult_failures counts.
 */
#include "server/terminal/person_consultation.h"
#include "server/db/db_status.h"
#include "server/terminal/terminal_codes.h"

#include <cstring>
#include <string>

#include "server/access/blocking_lists.h"
#include "server/access/date_rules.h"
#include "server/access/decision_code.h"
#include "server/access/record_fields.h"
#include "server/access/status_dispatch.h"
#include "server/terminal/action_machine.h"
#include "server/terminal/blocking_steps.h"
#include "server/terminal/consultation_answers.h"
#include "server/terminal/identification.h"

namespace vonel {

namespace {

// A step gives up after this many retries.
constexpr uint8_t kMaxRetries = 4;
// Non-lock failures are counted apart from lock retries, and the fifth one gives the consultation
// up.
constexpr uint8_t kMaxFailures = 4;

char StatusDigit(const Terminal& t) { return FieldChar(t.access, access_pos::kStatus); }

// The validity rule on the person's validity end (positions 227-236).
bool ValidityHolds(const Terminal& t) {
  // Holds only when ValidityRule returns exactly 1 for the validity end text against the passage
  // time.
  return ValidityRule(FieldText(t.access, access_pos::kValidityEnd, kDateTimeTextSize),
                      t.tr.passage_time) == 1;
}

// Only two steps have routines of their own. Any other step becomes the refusal answer.
StateRoutine VStep(AccessStep step) {
  switch (step) {
    case AccessStep::kProcessaRegCadastrado:
      return ProcessaRegCadastrado;
    case AccessStep::kSadCheck:
      return SadCheck;
    default:
      return RefusalAnswer;
  }
}

}  // namespace

void ConsultSubstituteHolder(Terminal& t, StateRoutine found, StateRoutine not_found,
                             StateRoutine failed) {
  TransactionRecord& tr = t.tr;
  // tr.matricula is cleared first, so no byte of the earlier matrícula stays behind the holder's.
  const std::string_view holder = FieldText(t.access, access_pos::kHolder, kMatriculaLength);
  std::memset(tr.matricula, 0, sizeof tr.matricula);
  std::memcpy(tr.matricula, holder.data(), holder.size());
  tr.substitute_consulted = true;
  t.on_found = found;
  t.on_not_found = not_found;
  t.on_failure = failed;
  // ConsultPerson takes only the terminal, so its three routes must be stored on the terminal
  // before it runs.
  t.action.state = ConsultPerson;
}

void ConsultPerson(Terminal& t) {
  TransactionRecord& tr = t.tr;
  // retry1 is raised only by locked results, so five locks in a row send the sixth visit down the
  // failure route with status 3.
  if (tr.retry1 > kMaxRetries) {
    tr.status = 3;
    tr.retry1 = 0;
    t.action.state = t.on_failure;
    return;
  }
  std::memset(tr.position_string, 0, sizeof tr.position_string);
  std::string position;
  // The database may change the flag through the pointer. The changed value is kept only when a
  // record is found.
  uint8_t coercion = tr.second_block_wanted;
  AccessQuery query;
  query.matricula = tr.matricula;
  query.family = TemplateArgument(tr.templates_wanted, tr.terminal.template_family);
  query.terminal_type = tr.terminal.terminal_type;
  query.position = &position;
  query.coercion_flag = &coercion;
  const int32_t r = t.db().cons_tab_acesso(query, &t.access, &t.regisnovo, &t.regisha);
  tr.num_reg = r;
  t.Log("Consulta da matricula %s = %d", tr.matricula, r);
  if (r > 0) {
    std::strncpy(tr.position_string, position.c_str(), kPositionTextLength);
    tr.second_block_wanted = coercion;
    tr.consult_failures = 0;
    tr.retry1 = 0;
    t.action.state = t.on_found;
  } else if (r == kResultNotFound) {
    tr.consult_failures = 0;
    tr.status = 2;
    std::memcpy(tr.matricula, tr.received_matricula, sizeof tr.matricula);
    tr.retry1 = 0;
    t.action.state = t.on_not_found;
  } else if (r == kResultLocked) {
    ++tr.retry1;
  } else if (++tr.consult_failures > kMaxFailures) {
    tr.consult_failures = 0;
    tr.retry1 = 0;
    t.event_code.store(event_code::kConsultation);
    AvisaCpbb(t, notice_code::kConsultation, WarmStart, true, ConsultationGivenUp);
  }
}

void ConsultationGivenUp(Terminal& t) {
  t.tr.status = 3;
  t.tr.retry1 = 0;
  // With no failure route set, the machine falls back to rest.
  t.action.state = t.on_failure ? t.on_failure : EstRepouso;
}

void DispatchStatusI(Terminal& t) {
  const char digit = StatusDigit(t);
  // The validity rule is evaluated only when the status digit maps to 4; the && skips it
  // otherwise.
  const bool valid = StatusOf(digit) == 4 && ValidityHolds(t);
  const StatusStep step = StatusDispatchI(digit, valid);
  t.tr.status = step.status;
  switch (step.next) {
    case AccessStep::kProcessaRegS_Ret:
      t.action.state = ProcessaRegS_Ret;
      break;
    case AccessStep::kSubstituteConsultation:
      // For the holder, both not found and a failed lookup go straight to the passage log.
      ConsultSubstituteHolder(t, SubstituteHolderI, PreparaGravaLog, PreparaGravaLog);
      break;
    default:
      t.action.state = PreparaGravaLog;
      break;
  }
}

void SubstituteHolderI(Terminal& t) {
  TransactionRecord& tr = t.tr;
  const StatusStep step = SubstituteContinuationI(StatusDigit(t));
  tr.status = step.status;
  // No rule runs for the holder: the decision sees the results of rules that held.
  tr.status1 = ComposeStatus1(tr.status, tr.listed, CheckResults{});
  tr.status2 = ComposeStatus2(CheckResults{});
  t.action.state = PreparaGravaLog;
}

void DispatchStatusV(Terminal& t) {
  TransactionRecord& tr = t.tr;
  VDispatchInput in;
  in.status_digit = StatusDigit(t);
  in.template_family = tr.terminal.template_family;
  in.category = FieldChar(t.regisnovo, regisnovo_pos::kCategory);
  in.blocking_mode = t.blocking().on();
  in.type_digit = tr.type_digit;
  // validity_holds is computed only for status 4, or for type digit 5 in blocking mode. Otherwise
  // it keeps the VDispatchInput default.
  if (StatusOf(in.status_digit) == 4 || (in.blocking_mode && in.type_digit == 5)) {
    in.validity_holds = ValidityHolds(t);
  }
  const StatusStep step = StatusDispatchV(in);
  tr.status = step.status;
  if (step.next == AccessStep::kSubstituteConsultation) {
    // An unknown holder goes to SadCheck in blocking mode and to PersonNotFound otherwise. A
    // failed lookup is refused.
    ConsultSubstituteHolder(t, SubstituteHolderV, in.blocking_mode ? SadCheck : PersonNotFound,
                            RefusalAnswer);
    return;
  }
  // SadCheck starts with retry1 cleared, so it gets its own full count of retries.
  if (step.next == AccessStep::kSadCheck) tr.retry1 = 0;
  t.action.state = VStep(step.next);
}

void SubstituteHolderV(Terminal& t) {
  TransactionRecord& tr = t.tr;
  const bool blocking = t.blocking().on();
  if (blocking) {
    // In blocking mode the type digit is recomputed from the holder's matrícula before the
    // continuation reads the status.
    tr.type_digit =
        TypeDigit(tr.matricula, ParseBlockingDescription(t.blocking().descriptions().tipo));
  }
  const StatusStep step = SubstituteContinuationV(StatusDigit(t), blocking);
  tr.status = step.status;
  if (step.next == AccessStep::kSadCheck) tr.retry1 = 0;
  t.action.state = VStep(step.next);
}

void PersonNotFound(Terminal& t) {
  TransactionRecord& tr = t.tr;
  // retry1 counts failed list checks. After five of them, the sixth visit writes the notice and
  // warm-starts.
  if (tr.retry1 > kMaxRetries) {
    t.event_code.store(event_code::kListCheck);
    AvisaCpbb(t, notice_code::kListCheck, WarmStart);
    return;
  }
  std::string message;
  const int32_t r = t.db().cons_lista_branca(tr.matricula, &message);
  if (r == 0) tr.listed = true;
  // 0 means listed and kResultNotFound means not listed, and both end the check. Any other result
  // is retried.
  if (r != 0 && r != kResultNotFound) {
    ++tr.retry1;
    return;
  }
  tr.retry1 = 0;
  // An identification goes to the passage log with status 0 when listed and 2 otherwise. Other
  // requests get the unknown-person answer.
  if (tr.request_id == kIdIdentification) {
    tr.status = tr.listed ? 0 : 2;
    t.action.state = PreparaGravaLog;
  } else {
    t.action.state = UnknownPersonAnswer;
  }
}

}  // namespace vonel
