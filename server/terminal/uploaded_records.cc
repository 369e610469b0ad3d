/*
 * Action-machine steps for an uploaded record of a registered person. RegOffCadastrado first
 * consults a substitute holder once for status 4, and passes an entry at a type '2' terminal to
 * RegOffIntervalo. Otherwise, when NotEarlier returns 1 for the stored last passage against the
 * record's, the record becomes the person's last passage, with bookkeeping and anti-double fields,
 * and GravaTabelaOff writes the access row. An older record only rewrites the date-time table when
 * bookkeeping changed a field. Both paths end in GravaRegOff, sharing t.tr, t.access and
 * t.regisha.
 */
#include "server/terminal/uploaded_records.h"
#include "server/db/db_status.h"
#include "server/terminal/terminal_codes.h"

#include <string>

#include "server/access/access_update.h"
#include "server/access/calendar.h"
#include "server/access/meal_rules.h"
#include "server/access/passage_direction.h"
#include "server/access/record_fields.h"
#include "server/access/status_dispatch.h"
#include "server/terminal/action_machine.h"
#include "server/terminal/interval_uploads.h"
#include "server/terminal/passage_log.h"
#include "server/terminal/person_consultation.h"
#include "server/terminal/table_update.h"

namespace vonel {

namespace {

namespace a = access_pos;

// retry1 starts at 0 and is checked before each write, so the row is tried at most five times (0
// to 4) before the record is stored without the update.
constexpr uint8_t kMaxRetries = 4;

// The meal and work-day bookkeeping of an uploaded record, when the terminal and the
// person have the meal-interval or the work-day band rule. True when a field changed.
bool Bookkeeping(Terminal& p, bool older) {
  const TransactionRecord& tr = p.tr;
  const TerminalInfo& term = tr.terminal;
  const bool interval_rule = term.meal_interval_check == '1' &&
                             FieldChar(p.regisnovo, regisnovo_pos::kMealIntervalRule) == '1';
  const bool band_rule = term.workday_band_check == '1' &&
                         FieldChar(p.regisnovo, regisnovo_pos::kWorkdayBandRule) == '1';
  // At least one rule must hold on both the terminal and the person; otherwise no field is
  // touched.
  if (!interval_rule && !band_rule) return false;
  MealBookkeepingInput in;
  in.meal_interval_bits = MealIntervalRule(term.meal_interval_check, p.regisnovo, p.regisha,
                                           tr.direction, tr.passage_time);
  in.direction = tr.direction;
  in.workday_band_check = term.workday_band_check;
  in.older_record = older;
  return MealBookkeeping(in, p.regisnovo, tr.passage_time, &p.access, &p.regisha);
}

}  // namespace

void RegOffCadastrado(Terminal& t) {
  TransactionRecord& tr = t.tr;
  // substitute_consulted stops a second consultation when the callback re-enters this step.
  if (StatusOf(FieldChar(t.access, a::kStatus)) == 4 && !tr.substitute_consulted) {
    ConsultSubstituteHolder(t, RegOffCadastrado, GravaRegOff, GravaRegOff);
    return;
  }
  t.Log("Reg off , E_S = %d", tr.direction);
  if (tr.terminal.terminal_type == '2' && tr.direction == kEntry) {
    t.action.state = RegOffIntervalo;
    return;
  }
  SetField(&t.access, a::kLastTerminal, t.end_ip());
  const std::string when = PassageDateTimeText(tr.passage_time);
  const std::string last(FieldText(t.access, a::kLastPassageDate, kDateTimeTextSize));
  if (NotEarlier(last, when) == 1) {
    SetField(&t.access, a::kLastPassageDate, when);
    SetField(&t.access, a::kPosition, "99");
    Bookkeeping(t, false);
    SetField(
        &t.regisha, regisha_pos::kAntiDouble,
        AntiDoubleText(t.settings().tempoantid, FieldChar(t.access, a::kPositionControl), when));
    tr.retry1 = 0;
    t.action.state = GravaTabelaOff;
    return;
  }
  if (Bookkeeping(t, true)) {
    t.db().at_tab_datahora(FieldText(t.regisha, 0, kRegisHASize));
  }
  tr.retry1 = 0;
  t.action.state = GravaRegOff;
}

void GravaTabelaOff(Terminal& t) {
  TransactionRecord& tr = t.tr;
  if (tr.retry1 > kMaxRetries) {
    t.Log("Registro off gravado sem atualizar a matricula %s", tr.matricula);
    tr.retry1 = 0;
    t.action.state = GravaRegOff;
    return;
  }
  const int32_t r = t.db().at_tab_acesso_intj(AccessSummary(t.access), tr.position_string,
                                              DateTimeSummary(t.regisha));
  // Success and kResultFailed both end the retries; any other result is retried.
  if (r == 0 || r == kResultFailed) {
    tr.retry1 = 0;
    t.action.state = GravaRegOff;
    return;
  }
  // The row is locked (or the write failed otherwise): tried again a moment later.
  ++tr.retry1;
  t.Log("Atualizacao da matricula %s adiada (%d), nova tentativa em %d s", tr.matricula, r,
        kUpdateRetrySeconds);
  t.StartTimer(TimerKind::kConsulta, kUpdateRetrySeconds, t.action, GravaTabelaOff);
  // The machine stops until the timer calls GravaTabelaOff again.
  t.action.Stop();
}

}  // namespace vonel
