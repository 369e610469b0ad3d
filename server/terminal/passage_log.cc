/*
 * Builds a passage record from the transaction record, stores it in the database and only then
 * answers the terminal. GravaLog and GravaRegOff differ only in the block type and the give-up
 * event code they pass to LogAndAnswer. A failed store pass returns with the state unchanged, so
 * the action machine reruns the same routine while tr.retry1 counts the passes.
 */
#include "server/terminal/passage_log.h"
#include "server/terminal/terminal_codes.h"

#include <optional>
#include <string>

#include "server/access/passage_record.h"
#include "server/protocol/message_answers.h"
#include "server/terminal/action_machine.h"
#include "server/terminal/table_update.h"

namespace vonel {

namespace {

constexpr uint8_t kMaxRetries = 4;
constexpr int kAttemptsPerPass = 2;
// Block types of the passage store.
constexpr int kStoreOnline = 0;
constexpr int kStoreDirect = 99;

// Stores the record (two attempts); false when both failed.
bool Store(Terminal& t, const PassageRecord& record, int block_type) {
  // Each attempt logs two lines before the write, so a failing pass leaves four lines.
  for (int attempt = 0; attempt < kAttemptsPerPass; ++attempt) {
    t.Log("nt = %d, Antes de Gravalog, Numbytes = %d", t.nt(), record.length());
    t.Log("matricula = %.12s", record.Text().data());
    if (t.db().grava_bloco_col(block_type, record.Block()) == 0) return true;
  }
  return false;
}

// Builds, stores and answers; `give_up_code` is the event code after too many failures.
void LogAndAnswer(Terminal& t, int block_type, uint8_t give_up_code) {
  TransactionRecord& tr = t.tr;
  PassageRecord record;
  if (BuildPassageOf(tr, t.end_ip(), &record) < 0) {
    t.Log("Registro de passagem nao montado: acao %c", static_cast<char>(tr.request_id));
    t.action.state = EstRepouso;
    return;
  }
  // retry1 exceeds kMaxRetries (4) only after five failed passes, that is ten store attempts, and
  // this check runs before a sixth pass.
  if (tr.retry1 > kMaxRetries) {
    // The passage is given up: the log keeps it whole, the only copy left.
    const std::string text(record.Text());
    t.LogTerminalError("Passagem nao gravada, nt = %d: %s", t.nt(), text.c_str());
    t.event_code.store(give_up_code);
    AvisaCpbb(t, notice_code::kPassageLog, WarmStart);
    return;
  }
  if (!Store(t, record, block_type)) {
    ++tr.retry1;
    return;
  }
  tr.retry1 = 0;
  tr.answer_len = BuildPassageAnswer(tr, tr.answer);
  // The answer is sent first. A nonzero update_failure_code then routes the machine to
  // AvisaFalhaAtualizacao instead of rest.
  SendAnswer(t, tr.update_failure_code != 0 ? AvisaFalhaAtualizacao : EstRepouso);
}

}  // namespace

int32_t BuildPassageAnswer(const TransactionRecord& tr, std::span<uint8_t> out) {
  // Only an identification request gets the decision answer. Every other request id gets the
  // acknowledgement.
  if (tr.request_id != kIdIdentification) return BuildAcknowledgement(out);
  std::optional<std::string_view> message;
  if (tr.message_present) message = std::string_view(tr.message);
  return BuildDecisionAnswer(tr.decision_code, message, out);
}

void GravaLog(Terminal& t) {
  t.Log("GravaLog");
  LogAndAnswer(t, kStoreOnline, event_code::kPassageLog);
}

void GravaRegOff(Terminal& t) {
  t.Log("GravaRegOff");
  // Only the character '1' selects the direct block type. Any other value is stored as online.
  const bool direct = t.tr.terminal.store_directly == '1';
  LogAndAnswer(t, direct ? kStoreDirect : kStoreOnline, event_code::kOfflineLog);
}

}  // namespace vonel
