/*
 * Handles smart-card passages and the terminal's card-update reports as action-machine states. The
 * two passage steps first send a substitute card (status 4) to its holder's consultation, which
 * comes back to the same step. The card's passage is then reconciled into the access record and
 * RegisHA, and its flags are kept in card_flags. Nonzero flags lead to AtualizaSmartcard, which
 * writes them with timer-spaced retries; otherwise the step goes on to GravaRegOff. tr.retry1
 * counts attempts in each state and is reset on every exit.
 */
#include "server/terminal/smart_card.h"
#include "server/db/db_status.h"
#include "server/terminal/terminal_codes.h"

#include <span>
#include <string>

#include "server/access/access_update.h"
#include "server/access/event_records.h"
#include "server/access/record_fields.h"
#include "server/access/smart_card_passage.h"
#include "server/access/status_dispatch.h"
#include "server/protocol/message_answers.h"
#include "server/protocol/message_reports.h"
#include "server/terminal/action_machine.h"
#include "server/terminal/exchange.h"
#include "server/terminal/passage_log.h"
#include "server/terminal/person_consultation.h"
#include "server/terminal/table_update.h"

namespace vonel {

namespace {

constexpr uint8_t kMaxRetries = 4;
constexpr uint8_t kReportAttempts = 5;

// meal_interval needs both the terminal's check and the person's rule character to be '1'. plant
// takes exactly three characters.
SmartCardContext ContextOf(const Terminal& t) {
  const TransactionRecord& tr = t.tr;
  SmartCardContext c;
  c.end_ip = t.end_ip();
  c.plant = std::string_view(tr.terminal.plant, 3);
  c.substitute = tr.substitute_consulted;
  c.meal_interval = tr.terminal.meal_interval_check == '1' &&
                    FieldChar(t.regisnovo, regisnovo_pos::kMealIntervalRule) == '1';
  return c;
}

// A substitute card: its holder is consulted (once) and the step runs again for him.
bool ConsultHolderFirst(Terminal& t, StateRoutine self) {
  // Once tr.substitute_consulted is set, the step goes on with the record in hand. A found holder
  // re-enters the same step; not-found and failure go to GravaRegOff.
  if (StatusOf(FieldChar(t.access, access_pos::kStatus)) != 4 || t.tr.substitute_consulted) {
    return false;
  }
  ConsultSubstituteHolder(t, self, GravaRegOff, GravaRegOff);
  return true;
}

void Continue(Terminal& t, const SmartCardOutcome& o) {
  for (const std::string& line : o.lines) t.Log("%s", line.c_str());
  t.card_flags = o.flags;
  // The count restarts at zero for AtualizaSmartcard.
  t.tr.retry1 = 0;
  t.action.state = o.flags != 0 ? AtualizaSmartcard : GravaRegOff;
}

}  // namespace

void RegOffSmart(Terminal& t) {
  if (ConsultHolderFirst(t, RegOffSmart)) return;
  Continue(t, ReconcileSmartCard(t.tr.offline_transaction, ContextOf(t), &t.access, &t.regisha));
}

void RegOffSmartForcado(Terminal& t) {
  if (ConsultHolderFirst(t, RegOffSmartForcado)) return;
  Continue(t, ForcedSmartCard(t.tr.offline_transaction, ContextOf(t), t.tr.matricula, &t.access));
}

void AtualizaSmartcard(Terminal& t) {
  TransactionRecord& tr = t.tr;
  t.Log("Atualiza Smartcard");
  // Each deferral adds one, so with kMaxRetries 4 the sixth entry gives up after five writes.
  if (tr.retry1 > kMaxRetries) {
    // Given up: the passage is stored and answered all the same, then reported.
    t.Log("Tabela nao atualizada, matricula %s: a passagem e gravada", tr.matricula);
    tr.update_failure_code = event_code::kUpdateGivenUp;
    tr.retry1 = 0;
    t.action.state = GravaRegOff;
    return;
  }
  const int32_t r = t.db().at_cont_smartc(SmartSummary(t.access), DateTimeSummary(t.regisha),
                                          tr.offline_transaction.byte17, t.card_flags);
  // Success and kResultFailed both end the update without a retry.
  if (r == 0 || r == kResultFailed) {
    tr.retry1 = 0;
    t.action.state = GravaRegOff;
    return;
  }
  // The row is locked, or another result: tried again a moment later, a bounded number of
  // times.
  ++tr.retry1;
  t.Log("Atualizacao da matricula %s adiada (%d), nova tentativa em %d s", tr.matricula, r,
        kUpdateRetrySeconds);
  // The timer keeps the state, and Stop leaves the machine idle so the thread serves other
  // messages until the expiry restarts it.
  t.StartTimer(TimerKind::kConsulta, kUpdateRetrySeconds, t.action, AtualizaSmartcard);
  t.action.Stop();
}

void RelatorioSmart(Terminal& t) {
  t.Log("RelatorioSmart");
  TransactionRecord& tr = t.tr;
  CardUpdateReport report;
  if (DecodeCardUpdateReport(
          std::span<const uint8_t>(tr.answer, static_cast<size_t>(tr.answer_len)), &report) !=
      kMessageOk) {
    DropAction(t, kIdCardUpdateReport, "mensagem curta");
    t.action.state = EstRepouso;
    return;
  }
  const std::string record = BuildSmartUpdateRecord(t.end_ip(), report);
  // Five failed stores make the next entry log the whole record and raise the notice.
  if (tr.retry1 >= kReportAttempts) {
    t.LogTerminalError("Relatorio de cartao nao gravado, nt = %d: %s", t.nt(), record.c_str());
    tr.retry1 = 0;
    t.event_code.store(event_code::kCardReport);
    AvisaCpbb(t, notice_code::kPassageLog, WarmStart);
    return;
  }
  // Expiry wins over pendnova.
  const SmartStore store = report.expired          ? SmartStore::kExpired
                           : t.settings().pendnova ? SmartStore::kUpdated
                                                   : SmartStore::kCleaned;
  if (t.db().grava_limpatu(store, record, report.count) != 0) {
    ++tr.retry1;
    // The state is left as RelatorioSmart, so the next run stores again.
    return;
  }
  tr.retry1 = 0;
  // tr.answer is reused for the acknowledgement, and answer_len becomes its length.
  tr.answer_len = BuildAcknowledgement(tr.answer);
  SendAnswer(t, EstRepouso);
}

}  // namespace vonel
