/*
 * State routines for the blocking check of terminal nt. SadCheck, SadException, TipoCheck,
 * TipoException and BlockListCheck each query the database once per call. Each then either sets
 * p.action.state to the next routine with retry1 reset, or raises retry1 and leaves the state
 * unchanged. Results accumulate in the TransactionRecord's blocked, exception and listed flags,
 * which BlockedAnswer turns into the short access answer. Once retry1 exceeds kMaxRetries, a step
 * sets event code 0x82 and raises notice 29 instead of querying.
 */
#include "server/access/blocking_steps.h"

#include <string>

#include "server/access/blocking_lists.h"
#include "server/access/consultation_answer.h"
#include "server/db/person_ops.h"
#include "server/link/blocking_info.h"
#include "server/link/warm_start.h"
#include "server/protocol/action_machine.h"
#include "server/protocol/consultation_exchange.h"
#include "server/protocol/message_answers.h"
#include "server/protocol/protocol_record.h"
#include "server/protocol/reply_analysis.h"
#include "server/startup/operator_log.h"

namespace vonel {

namespace {

constexpr uint8_t kMaxRetries = 4;
constexpr uint8_t kNotRegistered = 2;

// The credential's field that a blocking description names, and its length as text.
struct Field {
  std::string value;
  std::string length;
};

// Example: description "051" on "000170000001" gives value "7" and length "1". The value stays
// empty for a position outside the credential or a zero length, but the length text is always set.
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
bool GaveUp(int nt) {
  ProtocolRecord& p = Protocol(nt);
  // The counter starts at 0, so queries run at retry1 0 through 4, and the call that finds 5 gives
  // up.
  if (p.tr.retry1 <= kMaxRetries) return false;
  p.event_code.store(0x82);
  AvisaCpbb(29, WarmStart, nt, true);
  return true;
}

void Next(ProtocolRecord& p, StateRoutine next) {
  p.tr.retry1 = 0;
  p.action.state = next;
}

// After an exception list did not list the person.
void AfterNoException(ProtocolRecord& p) {
  // A person with no exception goes to the blocked answer only when not registered; registered
  // persons go on to normal processing.
  Next(p, p.tr.status == kNotRegistered ? BlockedAnswer : ProcessaRegCadastrado);
}

}  // namespace

void SadCheck(int nt) {
  if (GaveUp(nt)) return;
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  LogLine("em comsulta lista sads");
  const Field sad = FieldOf(tr.matricula, GetBlockingDescriptions().sad);
  const int32_t r = cons_sad_bloq(nt, sad.value, sad.length);
  LogLine("Depois de consulta a sad nt=%d  %s  res=%d", nt, sad.value.c_str(), r);
  // Result 1 means listed as blocked; 0 and -2 both count as not blocked; any other result is
  // retried.
  if (r == 1) {
    tr.sad_blocked = true;
    Next(p, SadException);
  } else if (r == 0 || r == -2) {
    tr.sad_blocked = false;
    Next(p, TipoCheck);
  } else {
    ++tr.retry1;
  }
}

void SadException(int nt) {
  if (GaveUp(nt)) return;
  ProtocolRecord& p = Protocol(nt);
  const int32_t r = cons_sad_excecoes(nt, p.tr.matricula);
  // Here 0 means an exception was found and -2 means none; other results are retried.
  if (r == 0) {
    p.tr.sad_exception = true;
    Next(p, TipoCheck);
  } else if (r == -2) {
    p.tr.sad_exception = false;
    AfterNoException(p);
  } else {
    ++p.tr.retry1;
  }
}

void TipoCheck(int nt) {
  if (GaveUp(nt)) return;
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  const Field tipo = FieldOf(tr.matricula, GetBlockingDescriptions().tipo);
  const int32_t r = cons_tipo_bloq(nt, tipo.value, tipo.length);
  if (r == 1) {
    tr.tipo_blocked = true;
    Next(p, TipoException);
  } else if (r == 0 || r == -2) {
    tr.tipo_blocked = false;
    Next(p, BlockListCheck);
  } else {
    ++tr.retry1;
  }
}

void TipoException(int nt) {
  if (GaveUp(nt)) return;
  ProtocolRecord& p = Protocol(nt);
  const int32_t r = cons_tipo_excecoes(nt, p.tr.matricula);
  if (r == 0) {
    p.tr.tipo_exception = true;
    Next(p, BlockListCheck);
  } else if (r == -2) {
    p.tr.tipo_exception = false;
    AfterNoException(p);
  } else {
    ++p.tr.retry1;
  }
}

void BlockListCheck(int nt) {
  if (GaveUp(nt)) return;
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  // The white list is consulted only for persons not registered.
  if (tr.status != kNotRegistered) {
    Next(p, ProcessaRegCadastrado);
    return;
  }
  std::string message;
  const int32_t r = cons_lista_branca(nt, tr.matricula, &message);
  // Result -2 also leads to the blocked answer, with listed left false.
  if (r == 0) tr.listed = true;
  if (r == 0 || r == -2) {
    Next(p, BlockedAnswer);
  } else {
    ++tr.retry1;
  }
}

void BlockedAnswer(int nt) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  BlockingResult b;
  b.listed = tr.listed;
  b.sad_blocked = tr.sad_blocked;
  b.sad_exception = tr.sad_exception;
  b.tipo_blocked = tr.tipo_blocked;
  b.tipo_exception = tr.tipo_exception;
  // The status byte fed in comes from tr.status, for example 2 for not registered.
  tr.status1 = BlockedStatus1(b, tr.status);
  tr.status2 = BlockedStatus2(b);
  tr.answer_len = BuildShortAccessAnswer(tr.status1, tr.status2, 0x01, false, tr.answer);
  SendAnswer(nt, PrepRecAcaoNodar);
}

}  // namespace vonel
