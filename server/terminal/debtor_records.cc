/*
 * Writes a debtor record for a passage charged without credit, as a state of the action machine.
 * NoteDebt stores the debt kind and the state to resume in the terminal, clears tr.retry1 and
 * switches to GravaDevedor. GravaDevedor builds the record from the transaction, tries the write
 * twice per pass, and on success or when giving up returns to the saved state.
 */
#include "server/terminal/debtor_records.h"
#include "server/terminal/terminal_codes.h"

#include <string>

#include "server/access/credit_records.h"

namespace vonel {

namespace {

constexpr uint8_t kMaxRetries = 4;
constexpr int kAttemptsPerPass = 2;

std::string DebtorRecordOf(const Terminal& t) {
  const TransactionRecord& tr = t.tr;
  DebtorFields f;
  f.matricula = std::string_view(tr.matricula);
  f.time = PassageTimeOf(tr);
  f.event = tr.request_event;
  f.end_ip = t.end_ip();
  // Only a benefit debt names the benefit table; other kinds leave the field at its default.
  if (t.debt_kind == kDebtBenefit) f.benefit_table = std::string_view(tr.benefit_list);
  f.kind = t.debt_kind;
  return BuildDebtorRecord(f);
}

}  // namespace

const PassageTime& PassageTimeOf(const TransactionRecord& tr) {
  // A consultation takes its time from the passage result; other requests from passage_time.
  return tr.request_id == kIdConsultation ? tr.passage_result.time : tr.passage_time;
}

void NoteDebt(Terminal& t, char kind, StateRoutine next) {
  t.debt_kind = kind;
  t.after_debt = next;
  t.tr.retry1 = 0;
  t.action.state = GravaDevedor;
}

void GravaDevedor(Terminal& t) {
  t.Log("GravaDevedor");
  TransactionRecord& tr = t.tr;
  const std::string record = DebtorRecordOf(t);
  // tr.retry1 counts failed passes: from 0 to 4 there are five passes of two writes each, and the
  // sixth pass gives up.
  if (tr.retry1 > kMaxRetries) {
    // Given up: the log keeps the record whole; the passage is not held up by it.
    t.LogTerminalError("Devedor nao gravado, nt = %d: %s", t.nt(), record.substr(1, 55).c_str());
    tr.update_failure_code = event_code::kDebtorRecord;
    t.failure_notice = notice_code::kPassageLog;
    tr.retry1 = 0;
    t.debt_kind = 0;
    t.action.state = t.after_debt;
    return;
  }
  for (int attempt = 0; attempt < kAttemptsPerPass; ++attempt) {
    if (t.db().grava_devedor(record) == 0) {
      tr.retry1 = 0;
      t.debt_kind = 0;
      t.action.state = t.after_debt;
      return;
    }
  }
  // The state stays GravaDevedor, so the next pass tries the write again.
  ++tr.retry1;
}

}  // namespace vonel
