/*
 * Handles an uploaded off-line entry on an interval terminal. RegOffIntervalo skips people with
 * status 2 or 3 and entries at_credlog rejects. Otherwise it applies the entry to t.access and
 * notes any debt in t.debt_kind. GravaTabelaOffIntervalo writes the access summary back, retrying
 * on a timer. AfterWriteBack then routes through the debt step before GravaRegOff stores the
 * entry.
 */
#include "server/terminal/interval_uploads.h"
#include "server/db/db_status.h"

#include "server/access/access_update.h"
#include "server/access/credit_records.h"
#include "server/access/interval_credits.h"
#include "server/access/record_fields.h"
#include "server/access/status_dispatch.h"
#include "server/terminal/debtor_records.h"
#include "server/terminal/passage_log.h"
#include "server/terminal/table_update.h"

namespace vonel {

namespace {

constexpr uint8_t kMaxRetries = 4;
constexpr int32_t kCreditLogInterval = 0;

void AfterWriteBack(Terminal& t) {
  // A non-zero debt_kind left by RegOffIntervalo means a debtor record must be written before the
  // entry itself.
  if (t.debt_kind != 0) {
    NoteDebt(t, t.debt_kind, GravaRegOff);
  } else {
    t.action.state = GravaRegOff;
  }
}

}  // namespace

void RegOffIntervalo(Terminal& t) {
  TransactionRecord& tr = t.tr;
  const int status = StatusOf(FieldChar(t.access, access_pos::kStatus));
  if (status == 2 || status == 3) {
    t.action.state = GravaRegOff;
    return;
  }
  if (t.db().at_credlog(tr.matricula, CreditLogDate(tr.passage_time, tr.request_event),
                        kCreditLogInterval) != 0) {
    t.action.state = GravaRegOff;
    return;
  }
  const UploadedInterval u = UploadedIntervalEntry(&t.access, tr.passage_time, t.end_ip());
  const bool debt = u.credit.kind == IntervalCredit::Kind::kDebt;
  if (u.credit.kind == IntervalCredit::Kind::kConsumed)
    t.Log("\n Novo Credito = %d", u.credit.credits);
  t.Log("Dev_credito = %d", debt ? 1 : 0);
  t.debt_kind = debt ? u.credit.debt_kind : 0;
  tr.retry1 = 0;
  t.action.state = GravaTabelaOffIntervalo;
}

void GravaTabelaOffIntervalo(Terminal& t) {
  TransactionRecord& tr = t.tr;
  if (tr.retry1 > kMaxRetries) {
    t.Log("Registro off gravado sem atualizar a matricula %s", tr.matricula);
    tr.retry1 = 0;
    AfterWriteBack(t);
    return;
  }
  const int32_t r = t.db().at_tab_acesso(AccessSummary(t.access), tr.position_string);
  // Both 0 and kResultFailed end the write-back; only other results are retried.
  if (r == 0 || r == kResultFailed) {
    tr.retry1 = 0;
    AfterWriteBack(t);
    return;
  }
  ++tr.retry1;
  t.Log("Atualizacao da matricula %s adiada (%d), nova tentativa em %d s", tr.matricula, r,
        kUpdateRetrySeconds);
  // The consultation timer re-enters this state after kUpdateRetrySeconds while the action machine
  // stays stopped, so retry1 counts timer-driven attempts: the sixth run gives up.
  t.StartTimer(TimerKind::kConsulta, kUpdateRetrySeconds, t.action, GravaTabelaOffIntervalo);
  t.action.Stop();
}

}  // namespace vonel
