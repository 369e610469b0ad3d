/*
 * Runs a credential's blocking-list checks as action-machine steps. Each step queries one list and
 * records its verdict in the transaction record, then moves on; on a failed call it counts the
 * failure and stays in place, so the next pass retries. Every move resets the one shared retry
 * counter. The final step folds all verdicts into the short access answer.
 */
#include "server/terminal/blocking_steps.h"
#include "server/db/db_status.h"
#include "server/terminal/terminal_codes.h"

#include <string>

#include "server/access/blocking_lists.h"
#include "server/protocol/message_answers.h"
#include "server/terminal/action_machine.h"
#include "server/terminal/consultation_answers.h"

namespace vonel {

namespace {

// GaveUp fires only once retry1 exceeds this, so a step makes five failed calls (retry1 0 to 4),
// and the sixth pass gives up without querying.
constexpr uint8_t kMaxRetries = 4;
constexpr uint8_t kNotRegistered = 2;

// The credential's field that a blocking description names, and its length as text.
struct Field {
  std::string value;
  std::string length;
};

// Cuts the described field out of the matrícula. The length text is always filled, but value stays
// empty when the position is below 1 or past the end, or the length is not positive; a length
// running past the end gives the shorter tail. Example: position 3, length 2 on "123456" gives
// value "34" and length "2".
Field FieldOf(const char* matricula, const std::string& description) {
  const BlockingField f = ParseBlockingDescription(description);
  const std::string m(matricula);
  Field out;
  out.length = std::to_string(f.length);
  if (f.position >= 1 && static_cast<size_t>(f.position) <= m.size() && f.length > 0) {
    out.value = m.substr(static_cast<size_t>(f.position - 1), static_cast<size_t>(f.length));
  }
  return out;
}

// True (and the notice raised) when the step has retried too often.
bool GaveUp(Terminal& t) {
  // The event code is stored first, then notice kListCheck is raised with WarmStart, and the
  // caller returns without its own call.
  if (t.tr.retry1 <= kMaxRetries) return false;
  t.event_code.store(event_code::kBlockingLists);
  AvisaCpbb(t, notice_code::kListCheck, WarmStart);
  return true;
}

// Every transition zeroes retry1, because all steps share that one counter; otherwise the next
// step would inherit earlier failures.
void Next(Terminal& t, StateRoutine next) {
  t.tr.retry1 = 0;
  t.action.state = next;
}

// After an exception list did not list the person.
void AfterNoException(Terminal& t) {
  Next(t, t.tr.status == kNotRegistered ? BlockedAnswer : ProcessaRegCadastrado);
}

}  // namespace

void SadCheck(Terminal& t) {
  if (GaveUp(t)) return;
  TransactionRecord& tr = t.tr;
  t.Log("em comsulta lista sads");
  const Field sad = FieldOf(tr.matricula, t.blocking().descriptions().sad);
  const int32_t r = t.db().cons_sad_bloq(sad.value, sad.length);
  t.Log("Depois de consulta a sad nt=%d  %s  res=%d", t.nt(), sad.value.c_str(), r);
  // 1 puts the field on the blocking list, 0 and not-found both mean unblocked, and any other
  // result is a failed call retried in the same state.
  if (r == 1) {
    tr.sad_blocked = true;
    Next(t, SadException);
  } else if (r == 0 || r == kResultNotFound) {
    tr.sad_blocked = false;
    Next(t, TipoCheck);
  } else {
    ++tr.retry1;
  }
}

void SadException(Terminal& t) {
  if (GaveUp(t)) return;
  const int32_t r = t.db().cons_sad_excecoes(t.tr.matricula);
  // Here 0 means the person is an exception, so the check moves on to TIPO; not-found leaves the
  // block standing and ends the checks.
  if (r == 0) {
    t.tr.sad_exception = true;
    Next(t, TipoCheck);
  } else if (r == kResultNotFound) {
    t.tr.sad_exception = false;
    AfterNoException(t);
  } else {
    ++t.tr.retry1;
  }
}

void TipoCheck(Terminal& t) {
  if (GaveUp(t)) return;
  TransactionRecord& tr = t.tr;
  const Field tipo = FieldOf(tr.matricula, t.blocking().descriptions().tipo);
  const int32_t r = t.db().cons_tipo_bloq(tipo.value, tipo.length);
  if (r == 1) {
    tr.tipo_blocked = true;
    Next(t, TipoException);
  } else if (r == 0 || r == kResultNotFound) {
    tr.tipo_blocked = false;
    Next(t, BlockListCheck);
  } else {
    ++tr.retry1;
  }
}

void TipoException(Terminal& t) {
  if (GaveUp(t)) return;
  const int32_t r = t.db().cons_tipo_excecoes(t.tr.matricula);
  if (r == 0) {
    t.tr.tipo_exception = true;
    Next(t, BlockListCheck);
  } else if (r == kResultNotFound) {
    t.tr.tipo_exception = false;
    AfterNoException(t);
  } else {
    ++t.tr.retry1;
  }
}

void BlockListCheck(Terminal& t) {
  if (GaveUp(t)) return;
  TransactionRecord& tr = t.tr;
  if (tr.status != kNotRegistered) {
    Next(t, ProcessaRegCadastrado);
    return;
  }
  std::string message;
  const int32_t r = t.db().cons_lista_branca(tr.matricula, &message);
  // listed is set only on 0; not-found still gives the blocked answer but leaves listed as it was.
  if (r == 0) tr.listed = true;
  if (r == 0 || r == kResultNotFound) {
    Next(t, BlockedAnswer);
  } else {
    ++tr.retry1;
  }
}

void BlockedAnswer(Terminal& t) {
  TransactionRecord& tr = t.tr;
  BlockingResult b;
  b.listed = tr.listed;
  b.sad_blocked = tr.sad_blocked;
  b.sad_exception = tr.sad_exception;
  b.tipo_blocked = tr.tipo_blocked;
  b.tipo_exception = tr.tipo_exception;
  tr.status1 = BlockedStatus1(b, tr.status);
  tr.status2 = BlockedStatus2(b);
  tr.answer_len = BuildShortAccessAnswer(tr.status1, tr.status2, 0x01, false, tr.answer);
  SendAnswer(t, PrepRecAcaoNodar);
}

}  // namespace vonel
