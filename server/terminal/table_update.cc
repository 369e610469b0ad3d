#include "server/terminal/table_update.h"
#include "server/db/db_status.h"
#include "server/terminal/terminal_codes.h"

#include <string>

#include "server/access/access_codes.h"
#include "server/access/access_update.h"
#include "server/access/calendar.h"
#include "server/access/credit_records.h"
#include "server/access/interval_credits.h"
#include "server/access/meal_rules.h"
#include "server/access/passage_direction.h"
#include "server/access/record_fields.h"
#include "server/protocol/conversions.h"
#include "server/terminal/debtor_records.h"
#include "server/terminal/exchange.h"
#include "server/terminal/passage_log.h"

namespace vonel {

namespace {

namespace a = access_pos;

constexpr uint8_t kWriteAttempts = 5;
constexpr uint8_t kMaxRefusals = 4;

// The passage as the update sees it: the W reply's date, time, direction and position
// counter, or those of the I request.
struct Passage {
  PassageTime time;
  bool exit = false;
  int position = -1;  // the terminal's zone; -1 when the position is not written
};

Passage PassageOf(const TransactionRecord& tr) {
  Passage p;
  if (tr.request_id == kIdIdentification) {
    p.time = tr.passage_time;
    p.exit = tr.direction == kExit;
    if (tr.chk_update_position) p.position = tr.terminal_position;
    return p;
  }
  const PassageResult& w = tr.passage_result;
  p.time = w.time;
  p.time.weekday = tr.passage_time.weekday;
  p.exit = w.exit;
  p.position = BcdValue(w.position_counter);
  return p;
}

// Once the record is written back (or given up): the debt of an interval entry without
// credit, then the passage.
void AfterWriteBack(Terminal& t) {
  if (t.debt_kind != 0) {
    NoteDebt(t, t.debt_kind, GravaLog);
  } else {
    t.action.state = GravaLog;
  }
}

// The record cannot be written back: the passage is logged all the same (it is the
// terminal's own decision and must not be lost), then the failure is reported.
void GiveUpUpdate(Terminal& t, uint8_t event_code) {
  t.Log("Tabela nao atualizada, matricula %s: a passagem e gravada", t.tr.matricula);
  t.tr.update_failure_code = event_code;
  t.tr.retry1 = 0;
  t.tr.retry2 = 0;
  AfterWriteBack(t);
}

// The write is tried again a moment later; the thread serves its messages meanwhile.
void RetryLater(Terminal& t, int32_t result) {
  t.Log("Atualizacao da matricula %s adiada (%d), nova tentativa em %d s", t.tr.matricula, result,
        kUpdateRetrySeconds);
  t.StartTimer(TimerKind::kConsulta, kUpdateRetrySeconds, t.action, GravaTabela);
  t.action.Stop();
}

bool IntervalEntry(const TransactionRecord& tr, const Passage& passage) {
  return tr.terminal.terminal_type == '2' && !passage.exit && IsReleasedCode(tr.access_code);
}

}  // namespace

void AtualizaTabela(Terminal& t) {
  t.Log("Atualiza Tabela...");
  TransactionRecord& tr = t.tr;
  AccessRecord& rec = t.access;
  const Passage passage = PassageOf(tr);
  const std::string date = PassageDateText(passage.time);
  const std::string datetime = PassageDateTimeText(passage.time);

  SetField(&rec, a::kLastPassageDate, date);
  SetField(&rec, a::kLastPassageTime, datetime.substr(6, 4));
  if (passage.position >= 0) {
    SetField(&rec, a::kPosition, PositionAfterPassage(passage.position, passage.exit));
  }
  // A visitor card leaving to zone 0 is collected: the card is blocked.
  if (FieldChar(rec, a::kKind4Exit) == '1' && FieldText(rec, a::kPosition, 2) == "00" &&
      FieldChar(rec, a::kCardKind) == '4') {
    SetField(&rec, a::kStatus, "1");
  }

  // The interval credit the entry spends, or its debt (stored once the record is written).
  t.debt_kind = 0;
  if (tr.credit_pending || IntervalEntry(tr, passage)) {
    const IntervalCredit credit =
        ReleasedIntervalEntry(&rec, passage.time, tr.credit_pending, tr.interval_index);
    if (credit.kind == IntervalCredit::Kind::kDebt) t.debt_kind = credit.debt_kind;
  }
  if (tr.terminal.terminal_type == '2' && !passage.exit) {
    SetField(&rec, a::kLastIntervalPassage, datetime);
  }
  if (tr.message_decrement) ConsumeMessageUnit(&rec);

  if (tr.request_id == kIdIdentification) {
    tr.meal_result |= tr.direction;
  } else {
    MealBookkeepingInput in;
    in.meal_bits = tr.meal_result;
    in.meal_interval_bits = tr.meal_interval_result;
    in.direction = passage.exit ? kExit : kEntry;
    in.workday_band_check = tr.terminal.workday_band_check;
    MealBookkeeping(in, t.regisnovo, passage.time, &rec, &t.regisha);
  }

  SetField(&rec, a::kLastTerminal, t.end_ip());
  // The group the rules found for this passage stays; without a group rule the
  // terminal's default group is the group used.
  if (!tr.group_rule_ran) {
    SetField(&rec, a::kPassageGroup, std::string_view(tr.terminal.default_group, 3));
  }
  SetField(&rec, a::kSecondCode, std::string_view(tr.terminal.plant, 3));
  SetField(&t.regisha, regisha_pos::kAntiDouble,
           AntiDoubleText(t.settings().tempoantid, FieldChar(rec, a::kPositionControl), datetime));
  tr.retry1 = 0;
  tr.retry2 = 0;
  t.action.state = GravaTabela;
}

void GravaTabela(Terminal& t) {
  TransactionRecord& tr = t.tr;
  const int32_t r = t.db().at_tab_acesso_intj(AccessSummary(t.access), tr.position_string,
                                              DateTimeSummary(t.regisha));
  if (r == 0) {
    t.Log("Atualizou Matrícula...");
    const Passage passage = PassageOf(tr);
    if (IntervalEntry(tr, passage)) {
      t.db().at_credlog(tr.matricula, CreditLogDate(passage.time, tr.request_event), 0);
    }
    tr.retry1 = 0;
    tr.retry2 = 0;
    AfterWriteBack(t);
  } else if (r == kResultFailed) {
    if (++tr.retry2 > kMaxRefusals) {
      GiveUpUpdate(t, event_code::kUpdateRefused);
    } else {
      RetryLater(t, r);
    }
  } else if (++tr.retry1 >= kWriteAttempts) {
    // -3 (the row is locked) and any other result: tried again, a bounded number of times.
    GiveUpUpdate(t, event_code::kUpdateGivenUp);
  } else {
    RetryLater(t, r);
  }
}

void AvisaFalhaAtualizacao(Terminal& t) {
  const uint8_t notice = t.failure_notice != 0 ? t.failure_notice : notice_code::kUpdate;
  t.event_code.store(t.tr.update_failure_code);
  t.tr.update_failure_code = 0;
  t.failure_notice = 0;
  AvisaCpbb(t, notice, WarmStart);
}

}  // namespace vonel
