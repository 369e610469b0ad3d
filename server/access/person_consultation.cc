/*
 * Runs the person-lookup states of a terminal's protocol record. Each routine reads and updates
 * the record's TransactionRecord, then sets action.state to the next routine instead of calling
 * it. ConsultPerson queries the access table for tr.matricula and continues through the on_found,
 * on_not_found or on_failure routines stored on the record; ConsultSubstituteHolder stores them
 * before switching to ConsultPerson. DispatchStatusI and DispatchStatusV turn the access record's
 * status digit into the next step for identification and consultation requests. SubstituteHolderI
 * and SubstituteHolderV continue after a substitute holder is found, and PersonNotFound checks
 * cons_lista_branca when the person is unknown.
 */
#include "server/access/person_consultation.h"

#include <cstring>
#include <string>

#include "server/access/access_lookups.h"
#include "server/access/blocking_lists.h"
#include "server/access/blocking_steps.h"
#include "server/access/consultation_answer.h"
#include "server/access/date_rules.h"
#include "server/access/decision_code.h"
#include "server/access/identification_checks.h"
#include "server/access/record_fields.h"
#include "server/access/status_dispatch.h"
#include "server/db/access_query.h"
#include "server/db/person_ops.h"
#include "server/link/blocking_info.h"
#include "server/link/warm_start.h"
#include "server/protocol/action_machine.h"
#include "server/protocol/protocol_record.h"
#include "server/startup/operator_log.h"

namespace vonel {

namespace {

// A step gives up after this many retries.
constexpr uint8_t kMaxRetries = 4;
// Lookups that return anything but a positive count, -2 or -3 are counted in consult_failures. The
// fifth such failure since the last found or not-found answer sends event 0x80 through AvisaCpbb.
constexpr uint8_t kMaxFailures = 4;

char StatusDigit(const ProtocolRecord& p) { return FieldChar(p.access, access_pos::kStatus); }

// The validity rule on the person's validity end (positions 227-236).
bool ValidityHolds(const ProtocolRecord& p) {
  return ValidityRule(FieldText(p.access, access_pos::kValidityEnd, kDateTimeTextSize),
                      p.tr.passage_time) == 1;
}

}  // namespace

void ConsultSubstituteHolder(int nt, StateRoutine found, StateRoutine not_found,
                             StateRoutine failed) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  const std::string_view holder = FieldText(p.access, access_pos::kHolder, kMatriculaLength);
  // The whole matricula is cleared first, so a holder field shorter than the buffer leaves zeros
  // after it. FieldText cuts the field at the record's end.
  std::memset(tr.matricula, 0, sizeof tr.matricula);
  std::memcpy(tr.matricula, holder.data(), holder.size());
  tr.substitute_consulted = true;
  // The continuations are stored before the state change, so ConsultPerson, which runs next,
  // finishes through them.
  p.on_found = found;
  p.on_not_found = not_found;
  p.on_failure = failed;
  p.action.state = ConsultPerson;
}

namespace {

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

void ConsultPerson(int nt) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  // retry1 counts -3 answers. After five of them (retry1 5 > 4) the next call gives up with status
  // 3 through on_failure.
  if (tr.retry1 > kMaxRetries) {
    tr.status = 3;
    tr.retry1 = 0;
    p.action.state = p.on_failure;
    return;
  }
  std::memset(tr.position_string, 0, sizeof tr.position_string);
  std::string position;
  // The query may change the coercion flag through its pointer; only a found answer copies it back
  // to second_block_wanted.
  uint8_t coercion = tr.second_block_wanted;
  AccessQuery query;
  query.matricula = tr.matricula;
  query.family = TemplateArgument(tr.templates_wanted, tr.terminal.template_family);
  query.terminal_type = tr.terminal.terminal_type;
  query.position = &position;
  query.coercion_flag = &coercion;
  const int32_t r = cons_tab_acesso(nt, query, &p.access, &p.regisnovo, &p.regisha);
  tr.num_reg = r;
  LogLine("Consulta da matricula %s = %d", tr.matricula, r);
  if (r > 0) {
    std::strncpy(tr.position_string, position.c_str(), kPositionTextLength);
    tr.second_block_wanted = coercion;
    tr.consult_failures = 0;
    tr.retry1 = 0;
    p.action.state = p.on_found;
  } else if (r == -2) {
    tr.consult_failures = 0;
    tr.status = 2;
    // Not found restores the matricula received from the terminal, so after a substitute
    // consultation the record carries the card's own number again.
    std::memcpy(tr.matricula, tr.received_matricula, sizeof tr.matricula);
    tr.retry1 = 0;
    p.action.state = p.on_not_found;
  } else if (r == -3) {
    // The state stays ConsultPerson, so the lookup runs again on the next call.
    ++tr.retry1;
  } else if (++tr.consult_failures > kMaxFailures) {
    tr.consult_failures = 0;
    tr.retry1 = 0;
    p.event_code.store(0x80);
    AvisaCpbb(28, WarmStart, nt, true);
  }
}

void DispatchStatusI(int nt) {
  ProtocolRecord& p = Protocol(nt);
  const char digit = StatusDigit(p);
  // The validity rule is evaluated only when StatusOf gives 4; for any other status, valid is
  // false.
  const bool valid = StatusOf(digit) == 4 && ValidityHolds(p);
  const StatusStep step = StatusDispatchI(digit, valid);
  p.tr.status = step.status;
  switch (step.next) {
    case AccessStep::kProcessaRegS_Ret:
      p.action.state = ProcessaRegS_Ret;
      break;
    case AccessStep::kSubstituteConsultation:
      // A found holder continues in SubstituteHolderI; a holder that is not found, or a failed
      // lookup, goes to logging.
      ConsultSubstituteHolder(nt, SubstituteHolderI, PreparaGravaLog, PreparaGravaLog);
      break;
    default:
      p.action.state = PreparaGravaLog;
      break;
  }
}

void SubstituteHolderI(int nt) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  const StatusStep step = SubstituteContinuationI(StatusDigit(p));
  tr.status = step.status;
  // No rule runs for the holder: the decision sees the results of rules that held.
  tr.status1 = ComposeStatus1(tr.status, tr.listed, CheckResults{});
  tr.status2 = ComposeStatus2(CheckResults{});
  p.action.state = PreparaGravaLog;
}

void DispatchStatusV(int nt) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  VDispatchInput in;
  in.status_digit = StatusDigit(p);
  in.template_family = tr.terminal.template_family;
  in.category = FieldChar(p.regisnovo, regisnovo_pos::kCategory);
  in.blocking_mode = BlockingListMode() != 0;
  in.type_digit = tr.type_digit;
  // Validity is computed only for status 4 or, in blocking mode, for type digit 5; otherwise
  // in.validity_holds keeps its default.
  if (StatusOf(in.status_digit) == 4 || (in.blocking_mode && in.type_digit == 5)) {
    in.validity_holds = ValidityHolds(p);
  }
  const StatusStep step = StatusDispatchV(in);
  tr.status = step.status;
  if (step.next == AccessStep::kSubstituteConsultation) {
    // An unknown holder goes on to SadCheck in blocking mode and to PersonNotFound otherwise; a
    // failed lookup refuses.
    ConsultSubstituteHolder(nt, SubstituteHolderV, in.blocking_mode ? SadCheck : PersonNotFound,
                            RefusalAnswer);
    return;
  }
  // SadCheck is entered with retry1 at zero.
  if (step.next == AccessStep::kSadCheck) tr.retry1 = 0;
  p.action.state = VStep(step.next);
}

void SubstituteHolderV(int nt) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  const bool blocking = BlockingListMode() != 0;
  // tr.matricula now holds the holder, so the type digit comes from the holder's number.
  if (blocking) {
    tr.type_digit =
        TypeDigit(tr.matricula, ParseBlockingDescription(GetBlockingDescriptions().tipo));
  }
  const StatusStep step = SubstituteContinuationV(StatusDigit(p), blocking);
  tr.status = step.status;
  if (step.next == AccessStep::kSadCheck) tr.retry1 = 0;
  p.action.state = VStep(step.next);
}

void PersonNotFound(int nt) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  // Giving up here leaves retry1 and the state unchanged and sends event 0x81 through AvisaCpbb.
  if (tr.retry1 > kMaxRetries) {
    p.event_code.store(0x81);
    AvisaCpbb(29, WarmStart, nt, true);
    return;
  }
  std::string message;
  const int32_t r = cons_lista_branca(nt, tr.matricula, &message);
  // 0 marks the person listed, -2 leaves listed as it was, and any other result retries on the
  // next call.
  if (r == 0) tr.listed = true;
  if (r != 0 && r != -2) {
    ++tr.retry1;
    return;
  }
  tr.retry1 = 0;
  // An identification request logs with status 0 when listed and 2 otherwise; other requests
  // answer as an unknown person.
  if (tr.request_id == kIdIdentification) {
    tr.status = tr.listed ? 0 : 2;
    p.action.state = PreparaGravaLog;
  } else {
    p.action.state = UnknownPersonAnswer;
  }
}

}  // namespace vonel
