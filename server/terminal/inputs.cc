/*
 * Stores what a terminal reports about its inputs and its on-line state. SituacaoEntradas decodes
 * the received message and stores an input record when alarms are on, then acknowledges it. A
 * database failure leaves the state unchanged, so the next run of the action machine repeats the
 * insert, and tr.retry1 counts those runs. RecordOnlineState builds one record stamped with the
 * database's clock and retries its insert in a loop on the calling thread.
 */
#include "server/terminal/inputs.h"
#include "server/terminal/terminal_codes.h"

#include <ctime>
#include <span>
#include <string>

#include "server/access/event_records.h"
#include "server/log/operator_log.h"
#include "server/protocol/field_text.h"
#include "server/protocol/message_answers.h"
#include "server/protocol/message_reports.h"
#include "server/terminal/action_machine.h"
#include "server/terminal/exchange.h"

namespace vonel {

namespace {

constexpr uint8_t kMaxRetries = 4;
constexpr int kStateAttempts = 5;
constexpr uint32_t kEventRecordRefused = 215;
// Results in this range count as a refusal of the record's data, not a database failure: they are
// reported and passed over, never retried.
constexpr int32_t kDataErrorFirst = -1899;
constexpr int32_t kDataErrorLast = -1800;

bool DataError(int32_t r) { return r >= kDataErrorFirst && r <= kDataErrorLast; }

// Event 215: the record the database refused, or did not take, with the terminal.
void ReportRecord(Terminal& t, const uint8_t* message, size_t n) {
  t.log().Event(kLevelWarning, kEventRecordRefused, t.end_ip() + " " + BytesToHex(message, n));
}

// DDMMYYhhmmss of the database's clock; the server's own when it cannot be read.
std::string DateTimeNow(Terminal& t) {
  uint8_t bcd[7];
  // Only the first six of the seven bytes are used, giving twelve hex digits; the fallback writes
  // local time in the same DDMMYYhhmmss layout.
  if (t.db().get_dh(bcd) == 0) return BytesToHex(bcd, 6);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%d%m%y%H%M%S", &local);
  return text;
}

void Answer(Terminal& t) {
  t.tr.retry1 = 0;
  t.tr.answer_len = BuildAcknowledgement(t.tr.answer);
  SendAnswer(t, EstRepouso);
}

}  // namespace

void SituacaoEntradas(Terminal& t) {
  TransactionRecord& tr = t.tr;
  const size_t n = static_cast<size_t>(tr.answer_len);
  t.Log("Qtde. bytes recebidos de alarme = %d", tr.answer_len);
  InputStates s;
  if (DecodeInputStates(std::span<const uint8_t>(tr.answer, n), &s) != kMessageOk) {
    DropAction(t, kIdInputStates, "mensagem curta");
    t.action.state = EstRepouso;
    return;
  }
  if (s.three_bit) {
    t.Log("Recebendo Alarme!!");
    t.Log("SIT_ENTRADAS = %s", FirstStateText(s).substr(0, 24).c_str());
  } else {
    t.Log("alarme com 14");
  }
  if (!t.settings().alarme) {
    ReportRecord(t, tr.answer, n);
    Answer(t);
    return;
  }
  const std::string record = BuildInputRecord(t.end_ip(), s);
  // With retry1 starting at 0, inserts fail at 0 through 4; the run that finds 5 gives up, logs
  // the record whole and warm-starts the terminal.
  if (tr.retry1 > kMaxRetries) {
    t.LogTerminalError("Entradas nao gravadas, nt = %d: %s", t.nt(), record.c_str());
    tr.retry1 = 0;
    t.event_code.store(event_code::kInputStates);
    AvisaCpbb(t, notice_code::kPassageLog, WarmStart);
    return;
  }
  const int32_t r = t.db().ins_sit_entradas(record);
  if (r == 0 || DataError(r)) {
    if (r != 0) ReportRecord(t, tr.answer, n);
    Answer(t);
    return;
  }
  // The state stays SituacaoEntradas, so the action machine's next run decodes the same message
  // and tries the insert again.
  ++tr.retry1;
}

void RecordOnlineState(Terminal& t, char state) {
  const std::string record = BuildOnlineStateRecord(t.end_ip(), DateTimeNow(t), state);
  for (int attempt = 0; attempt < kStateAttempts; ++attempt) {
    const int32_t r = t.db().ins_sit_entradas(record);
    if (r == 0 || DataError(r)) {
      if (r != 0) t.log().Event(kLevelWarning, kEventRecordRefused, t.end_ip() + " " + record);
      // online_state changes only when the record was stored or refused for its data; after five
      // failed attempts it keeps its previous value.
      t.online_state = state;
      t.Log(" ONLINE = %d", state - '0');
      return;
    }
  }
  t.event_code.store(event_code::kAlarm);
  t.LogTerminalEvent(kLevelError);
}

}  // namespace vonel
