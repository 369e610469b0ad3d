/*
 * Writes the record of a finished passage to the passage store and then answers the terminal,
 * using the transaction held in the terminal's ProtocolRecord. LogAndAnswer builds the record and
 * tries to store it twice per call. Only after a store succeeds does it clear the incoming
 * consultation, reset the retry count and replace tr.answer with the reply; a failed store just
 * counts a retry and sends nothing. Once the count exceeds kMaxRetries, the record text goes to
 * the terminal error log, the caller's give-up code (131 or 132) is set as the event code, and
 * AvisaCpbb is called.
 */
#include "server/access/passage_log.h"

#include <optional>
#include <string>

#include "server/db/record_block_ops.h"
#include "server/link/terminal_slot.h"
#include "server/link/warm_start.h"
#include "server/protocol/action_machine.h"
#include "server/protocol/consultation_exchange.h"
#include "server/protocol/message_answers.h"
#include "server/protocol/protocol_record.h"
#include "server/protocol/table_update.h"
#include "server/startup/operator_log.h"

namespace vonel {

namespace {

// tr.retry1 counts calls whose store failed; a call that finds more than four gives up instead of
// trying again.
constexpr uint8_t kMaxRetries = 4;
constexpr int kAttemptsPerPass = 2;
// Block types of the passage store.
constexpr int kStoreOnline = 0;
// Uploaded records of a terminal that stores directly use block type 99; all others use 0.
constexpr int kStoreDirect = 99;

// Stores the record (two attempts); false when both failed.
bool Store(int nt, const PassageRecord& record, int block_type) {
  for (int attempt = 0; attempt < kAttemptsPerPass; ++attempt) {
    LogLine("nt = %d, Antes de Gravalog, Numbytes = %d", nt, record.length());
    LogLine("matricula = %.12s", record.Text().data());
    // grava_bloco_col signals success with 0; the block written is the length byte followed by the
    // text.
    if (grava_bloco_col(nt, block_type, record.Block()) == 0) return true;
  }
  return false;
}

// Builds, stores and answers; `give_up_code` is the event code after too many failures.
void LogAndAnswer(int nt, int block_type, uint8_t give_up_code) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  if (tr.retry1 > kMaxRetries) {
    // The passage is given up: the log keeps it whole, the only copy left.
    PassageRecord lost;
    // The record is rebuilt so that its whole text reaches the error log. If it cannot be built,
    // nothing is logged, but the give-up still happens.
    if (BuildPassageOf(tr, Slot(nt).EndIp(), &lost) >= 0) {
      const std::string text(lost.Text());
      LogTerminalError("Passagem nao gravada, nt = %d: %s", nt, text.c_str());
    }
    p.event_code.store(give_up_code);
    AvisaCpbb(31, WarmStart, nt, true);
    return;
  }
  PassageRecord record;
  if (BuildPassageOf(tr, Slot(nt).EndIp(), &record) < 0) {
    LogLine("Registro de passagem nao montado: %d bytes de %c", tr.answer_len,
            static_cast<char>(tr.answer_len > 0 ? tr.answer[0] : '?'));
    // A record that cannot be built is dropped with no answer and no retry, and the terminal
    // returns to rest.
    p.action.state = EstRepouso;
    return;
  }
  if (!Store(nt, record, block_type)) {
    ++tr.retry1;
    return;
  }
  Slot(nt).consulta.ClearIncoming();
  tr.retry1 = 0;
  // The reply overwrites tr.answer, the message the record is built from, so it must come after a
  // successful store; a retry still needs the original bytes.
  tr.answer_len = BuildPassageAnswer(tr, tr.answer);
  SendAnswer(nt, tr.update_failure_code != 0 ? AvisaFalhaAtualizacao : EstRepouso);
}

}  // namespace

// Copies the transaction into PassageFields and hands the held message bytes to BuildPassageRecord
// to decode. Uploads (O, K) drop the received credential and may be marked as stored directly.
int32_t BuildPassageOf(const TransactionRecord& tr, std::string_view end_ip, PassageRecord* out) {
  PassageFields f;
  f.matricula = std::string_view(tr.matricula);
  f.received_matricula = std::string_view(tr.received_matricula);
  f.end_ip = end_ip;
  f.event_code = tr.request_event;
  f.access_code = tr.access_code;
  f.time = tr.passage_time;
  f.direction = tr.direction;
  f.vehicle_present = tr.vehicle_present;
  f.vehicle = std::string_view(tr.vehicle);
  f.marker_162 = tr.marker_a2;
  if (tr.request_id == kIdOfflineRecord || tr.request_id == kIdOfflineTransaction) {
    f.received_matricula = {};  // an uploaded record carries the credential decided
    // Only uploaded records are stored directly; the terminal's V and I are on line.
    f.stored_directly = tr.terminal.store_directly == '1';
  }
  return BuildPassageRecord(
      f, std::span<const uint8_t>(tr.answer, static_cast<size_t>(tr.answer_len)), out);
}

int32_t BuildPassageAnswer(const TransactionRecord& tr, std::span<uint8_t> out) {
  if (tr.request_id != kIdIdentification) return BuildAcknowledgement(out);
  std::optional<std::string_view> message;
  if (tr.message_present) message = std::string_view(tr.message);
  return BuildDecisionAnswer(tr.decision_code, message, out);
}

void GravaLog(int nt) {
  LogLine("GravaLog");
  LogAndAnswer(nt, kStoreOnline, 131);
}

void GravaRegOff(int nt) {
  LogLine("GravaRegOff");
  ProtocolRecord& p = Protocol(nt);
  // The terminal's store-directly setting picks the block type for its uploaded records.
  const bool direct = p.tr.terminal.store_directly == '1';
  LogAndAnswer(nt, direct ? kStoreDirect : kStoreOnline, 132);
}

}  // namespace vonel
