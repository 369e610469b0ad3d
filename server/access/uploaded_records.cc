/*
 * Handles an uploaded (off-line) passage for a registered person as two states of the terminal's
 * action machine. RegOffCadastrado first sends a status-4 card to the substitute-holder
 * consultation and drops interval entries on type-'2' terminals. It then stamps the last terminal
 * and compares the record's passage time with the stored last passage. A newer passage updates the
 * access fields and moves to GravaTabelaOff, which writes the access table and retries. An older
 * passage only runs meal bookkeeping and may rewrite the date-time table before moving straight to
 * GravaRegOff.
 */
#include "server/access/uploaded_records.h"

#include <string>

#include "server/access/access_lookups.h"
#include "server/access/access_update.h"
#include "server/access/calendar.h"
#include "server/access/meal_rules.h"
#include "server/access/passage_direction.h"
#include "server/access/passage_log.h"
#include "server/access/person_consultation.h"
#include "server/access/record_fields.h"
#include "server/access/status_dispatch.h"
#include "server/db/person_ops.h"
#include "server/link/terminal_slot.h"
#include "server/protocol/action_machine.h"
#include "server/protocol/protocol_record.h"
#include "server/startup/operator_log.h"

namespace vonel {

namespace {

namespace a = access_pos;

// GravaTabelaOff gives up once retry1 exceeds this, so the table write is attempted five times
// (retry1 0 to 4) before the record is saved without it.
constexpr uint8_t kMaxRetries = 4;

// The meal and work-day bookkeeping of an uploaded record, when the terminal and the
// person have the meal-interval or the work-day band rule. True when a field changed.
bool Bookkeeping(ProtocolRecord& p, bool older) {
  const TransactionRecord& tr = p.tr;
  const TerminalInfo& term = tr.terminal;
  // Each rule needs both the terminal's flag and the person's Regisnovo flag set to '1'.
  const bool interval_rule = term.meal_interval_check == '1' &&
                             FieldChar(p.regisnovo, regisnovo_pos::kMealIntervalRule) == '1';
  const bool band_rule = term.workday_band_check == '1' &&
                         FieldChar(p.regisnovo, regisnovo_pos::kWorkdayBandRule) == '1';
  // When neither rule applies, nothing is computed and no field can have changed.
  if (!interval_rule && !band_rule) return false;
  MealBookkeepingInput in;
  in.meal_interval_bits = MealIntervalRule(term.meal_interval_check, p.regisnovo, p.regisha,
                                           tr.direction, tr.passage_time);
  in.direction = tr.direction;
  in.workday_band_check = term.workday_band_check;
  in.older_record = older;
  // MealBookkeeping writes its changes straight into p.access and p.regisha; its result decides
  // whether the caller rewrites the date-time table.
  return MealBookkeeping(in, p.regisnovo, tr.passage_time, &p.access, &p.regisha);
}

}  // namespace

void RegOffCadastrado(int nt) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  // The consultation receives RegOffCadastrado as its continuation, so this state is re-entered
  // after the substitute holder has been looked up.
  if (StatusOf(FieldChar(p.access, a::kStatus)) == 4 && !tr.substitute_consulted) {
    ConsultSubstituteHolder(nt, RegOffCadastrado, GravaRegOff, GravaRegOff);
    return;
  }
  LogLine("Reg off , E_S = %d", tr.direction);
  // Interval-credit terminals refuse an off-line entry: the action is dropped with a message and
  // the machine returns to rest.
  if (tr.terminal.terminal_type == '2' && tr.direction == kEntry) {
    DropAction(nt, tr.request_id, "creditos de intervalo nao disponiveis");
    p.action.state = EstRepouso;
    return;
  }
  // The terminal's address is stamped on both the newer and the older path.
  SetField(&p.access, a::kLastTerminal, Slot(nt).EndIp());
  const std::string when = PassageDateTimeText(tr.passage_time);
  const std::string last(FieldText(p.access, a::kLastPassageDate, kDateTimeTextSize));
  // A result of 1 means the uploaded passage becomes the person's latest: last date, position "99"
  // and the anti-double window are rewritten.
  if (NotEarlier(last, when) == 1) {
    SetField(&p.access, a::kLastPassageDate, when);
    SetField(&p.access, a::kPosition, "99");
    // The changed flag is not needed here, because the whole access record is written in
    // GravaTabelaOff anyway.
    Bookkeeping(p, false);
    SetField(&p.regisha, regisha_pos::kAntiDouble,
             AntiDoubleText(CurrentAccessSettings().tempoantid,
                            FieldChar(p.access, a::kPositionControl), when));
    tr.retry1 = 0;
    p.action.state = GravaTabelaOff;
    return;
  }
  // An older passage leaves the access summary alone; only the date-time table is rewritten, and
  // only when bookkeeping changed a field.
  if (Bookkeeping(p, true)) {
    at_tab_datahora(nt, FieldText(p.regisha, 0, kRegisHASize));
  }
  tr.retry1 = 0;
  p.action.state = GravaRegOff;
}

void GravaTabelaOff(int nt) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  // After the retry limit the record is still saved; only the access-table update for this person
  // is skipped.
  if (tr.retry1 > kMaxRetries) {
    LogLine("Registro off gravado sem atualizar a matricula %s", tr.matricula);
    tr.retry1 = 0;
    p.action.state = GravaRegOff;
    return;
  }
  const int32_t r = at_tab_acesso_intj(nt, AccessSummary(p.access), tr.position_string,
                                       DateTimeSummary(p.regisha));
  // Both 0 and -1 end the retries; any other result keeps the state, so the machine calls this
  // function again with a higher count.
  if (r == 0 || r == -1) {
    tr.retry1 = 0;
    p.action.state = GravaRegOff;
  } else {
    ++tr.retry1;
  }
}

}  // namespace vonel
