/*
 * Stores an emergency action as an alarm record, trying again on each pass of the state until the
 * database accepts it.
 */
#include "server/terminal/alarms.h"
#include "server/terminal/terminal_codes.h"

#include <span>
#include <string>

#include "server/access/event_records.h"
#include "server/protocol/message_reports.h"
#include "server/terminal/action_machine.h"
#include "server/terminal/exchange.h"

namespace vonel {

namespace {

constexpr uint8_t kMaxRetries = 4;

}  // namespace

void GravaAlarme(Terminal& t) {
  TransactionRecord& tr = t.tr;
  t.Log("GravaAlarme");
  Emergency e;
  // The message is read from the answer buffer, where EstInicioAcao kept the whole action.
  if (DecodeEmergency(std::span<const uint8_t>(tr.answer, static_cast<size_t>(tr.answer_len)),
                      &e) != kMessageOk) {
    DropAction(t, kIdEmergency, "mensagem curta");
    t.action.state = EstRepouso;
    return;
  }
  const std::string record = BuildAlarmRecord(t.end_ip(), e);
  // The check comes before the insert, so starting from retry1 = 0 the insert is tried five times
  // (counts 0 to 4) before the sixth pass gives up.
  if (tr.retry1 > kMaxRetries) {
    t.LogTerminalError("Alarme nao gravado, nt = %d: %s", t.nt(), record.c_str());
    tr.retry1 = 0;
    t.event_code.store(event_code::kAlarm);
    AvisaCpbb(t, notice_code::kPassageLog, WarmStart);
    return;
  }
  if (t.db().ins_alarme_nodar(record) != 0) {
    ++tr.retry1;
    // The state stays GravaAlarme, so the next pass tries the insert again.
    return;
  }
  tr.retry1 = 0;
  t.action.state = EstRepouso;
}

}  // namespace vonel
