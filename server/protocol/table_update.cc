#include "server/protocol/table_update.h"

#include <string>

#include "server/access/access_codes.h"
#include "server/access/access_lookups.h"
#include "server/access/access_update.h"
#include "server/access/calendar.h"
#include "server/access/meal_rules.h"
#include "server/access/passage_direction.h"
#include "server/access/passage_log.h"
#include "server/access/record_fields.h"
#include "server/db/person_ops.h"
#include "server/link/terminal_slot.h"
#include "server/link/warm_start.h"
#include "server/protocol/action_machine.h"
#include "server/protocol/conversions.h"
#include "server/protocol/protocol_record.h"
#include "server/startup/operator_log.h"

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
  namespace w = wire::passage_result;
  Passage p;
  if (tr.request_id == kIdIdentification) {
    p.time = tr.passage_time;
    p.exit = tr.direction == kExit;
    if (tr.chk_update_position) p.position = tr.terminal_position;
    return p;
  }
  const uint8_t* r = tr.answer;
  p.time = PassageTime{r[w::kHourMinute], r[w::kHourMinute + 1], r[w::kDate],
                       r[w::kDate + 1],   r[w::kDate + 2],       tr.passage_time.weekday};
  p.exit = r[w::kTransaction] & kTransactionExit;
  p.position = BcdValue(r[w::kPositionCounter]);
  return p;
}

// The record cannot be written back: the passage is logged all the same (it is the
// terminal's own decision and must not be lost), then the failure is reported.
void GiveUpUpdate(int nt, uint8_t event_code) {
  ProtocolRecord& p = Protocol(nt);
  LogLine("Tabela nao atualizada, matricula %s: a passagem e gravada", p.tr.matricula);
  p.tr.update_failure_code = event_code;
  p.tr.retry1 = 0;
  p.action.state = GravaLog;
}

bool IntervalEntry(const TransactionRecord& tr, const Passage& passage) {
  return tr.terminal.terminal_type == '2' && !passage.exit && IsReleasedCode(tr.access_code);
}

}  // namespace

void AtualizaTabela(int nt) {
  LogLine("Atualiza Tabela...");
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  AccessRecord& rec = p.access;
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

  if (tr.credit_pending) {
    ConsumeIntervalCredit(&rec, tr.interval_index);
  } else if (IntervalEntry(tr, passage) && FieldChar(rec, a::kCreditMode) != '3') {
    // Credits of entries without a pending credit (debts) are not kept by this server.
    LogLine("Credito de intervalo nao tratado, matricula %s", tr.matricula);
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
    MealBookkeeping(in, p.regisnovo, passage.time, &rec, &p.regisha);
  }

  SetField(&rec, a::kLastTerminal, Slot(nt).EndIp());
  SetField(&rec, a::kPassageGroup, std::string_view(tr.terminal.default_group, 3));
  SetField(&rec, a::kSecondCode, std::string_view(tr.terminal.plant, 3));
  SetField(&p.regisha, regisha_pos::kAntiDouble,
           AntiDoubleText(CurrentAccessSettings().tempoantid, FieldChar(rec, a::kPositionControl),
                          datetime));
  tr.retry1 = 0;
  p.action.state = GravaTabela;
}

void GravaTabela(int nt) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  if (tr.retry1 >= kWriteAttempts) {
    GiveUpUpdate(nt, 0xCB);
    return;
  }
  const int32_t r = at_tab_acesso_intj(nt, AccessSummary(p.access), tr.position_string,
                                       DateTimeSummary(p.regisha));
  if (r == 0) {
    LogLine("Atualizou Matrícula...");
    const Passage passage = PassageOf(tr);
    if (IntervalEntry(tr, passage)) {
      const CivilTime c = PassageCivil(passage.time);
      const uint8_t event[1] = {tr.request_event};
      const std::string data_ref = "20" + DecimalDigits(c.year % 100, 2) +
                                   DecimalDigits(c.month, 2) + DecimalDigits(c.day, 2) +
                                   DecimalDigits(c.hour, 2) + DecimalDigits(c.minute, 2) +
                                   BytesToHex(event, 1);
      at_credlog(nt, tr.matricula, data_ref, 0);
    }
    tr.retry1 = 0;
    p.action.state = GravaLog;
  } else if (r == -1) {
    if (++tr.retry2 > kMaxRefusals) {
      tr.retry2 = 0;
      GiveUpUpdate(nt, 0x87);
    }
  } else {
    // -3 (the row is locked) and any other result: tried again, a bounded number of times.
    ++tr.retry1;
  }
}

void AvisaFalhaAtualizacao(int nt) {
  ProtocolRecord& p = Protocol(nt);
  p.event_code.store(p.tr.update_failure_code);
  p.tr.update_failure_code = 0;
  AvisaCpbb(35, WarmStart, nt, true);
}

}  // namespace vonel
