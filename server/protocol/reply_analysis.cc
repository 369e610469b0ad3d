/*
 * Chooses the action machine's next state from the first byte of the terminal's reply in the
 * answer buffer. A full-size passage result is mapped to an access code and leads to the table
 * update or straight to the log. A repeat request, when the duress block was found, rebuilds the
 * answer and sends it again under a timer. A pending result ends the action as not served. Any
 * other reply raises notice 30 and returns to rest.
 */
#include "server/protocol/reply_analysis.h"

#include <span>

#include "server/access/access_codes.h"
#include "server/access/passage_log.h"
#include "server/link/protocol_timers.h"
#include "server/link/terminal_slot.h"
#include "server/protocol/action_machine.h"
#include "server/protocol/consultation_exchange.h"
#include "server/protocol/message_answers.h"
#include "server/protocol/protocol_record.h"
#include "server/protocol/table_update.h"
#include "server/startup/operator_log.h"

namespace vonel {

namespace {

constexpr uint8_t kDuressFound = 2;

// Clears the incoming consultation data first, then derives the code from the transaction byte and
// access column. Only a released code with num_reg of at least 1 reaches AtualizaTabela; for
// example, num_reg 0 goes to GravaLog.
void PassageResult(int nt) {
  namespace w = wire::passage_result;
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  Slot(nt).consulta.ClearIncoming();
  const uint8_t code = ReportedAccessCode(tr.answer[w::kTransaction], tr.answer[w::kAccessColumn]);
  tr.direction = (tr.answer[w::kTransaction] & kTransactionExit) ? 1 : 0;
  LogLine("Transacao %d", code);
  tr.retry1 = 0;
  tr.retry2 = 0;
  tr.transaction_code = StoredAccessCode(code);
  tr.access_code = tr.transaction_code;
  if (!IsReleasedCode(code)) {
    LogLine("Transacao %d, Num Reg %d", tr.access_code, tr.num_reg);
    p.action.state = GravaLog;
    return;
  }
  LogLine("analise_acao_nodar...");
  p.action.state = tr.num_reg < 1 ? GravaLog : AtualizaTabela;
}

void RepeatAnswer(int nt) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  // The answer is rebuilt from the duress block of the person's access record, kRepeatBlock bytes
  // long.
  tr.answer_len =
      BuildRepeatAnswer(std::span<const uint8_t>(p.access.bytes)
                            .subspan(access_pos::kDuressBlock, wire::access_answer::kRepeatBlock),
                        tr.answer);
  // Set before the transmission, so that once it is sent the reception is prepared again for the
  // next reply.
  p.prox_est = PrepRecAcaoNodar;
  StartTimer(nt, ConsultaTimer(nt), kAnswerSeconds, DesativaProcesso);
  p.action.state = PtxStringConsulta;
}

}  // namespace

void AnaliseAcaoNodar(int nt) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  LogLine("AnaliseAcaoNodar");
  LogLine("Nodar numero: %d", nt);
  LogLine("Num Reg %d", tr.num_reg);
  // An empty answer reads as id 0 instead of touching answer[0].
  const uint8_t id = tr.answer_len > 0 ? tr.answer[0] : 0;
  if (id == kIdPassageResult &&
      tr.answer_len >= static_cast<int32_t>(wire::passage_result::kFixedSize)) {
    PassageResult(nt);
  } else if (id == kIdRepeatRequest && tr.second_block_wanted == kDuressFound) {
    RepeatAnswer(nt);
  } else if (id == kIdPendingResult) {
    LogLine("Nodar responde atualizacao pendencia online");
    Slot(nt).consulta.ClearIncoming();
    tr.retry1 = 0;
    tr.retry2 = 0;
    p.action.state = AcaoNaoAtendida;
  } else {
    AvisaCpbb(30, EstRepouso, nt, true);
  }
}

}  // namespace vonel
