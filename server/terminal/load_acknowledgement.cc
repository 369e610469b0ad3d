/*
 * Reads the terminal's pending-count report from the answer buffer, writes the load number and
 * free count to the database, and returns the action machine to rest without sending an answer.
 */
#include "server/terminal/load_acknowledgement.h"

#include <span>
#include <string>

#include "server/protocol/conversions.h"
#include "server/protocol/message_reports.h"
#include "server/terminal/action_machine.h"

namespace vonel {

namespace {

constexpr int kAttempts = 2;

}  // namespace

void ContagemPendencia(Terminal& t) {
  TransactionRecord& tr = t.tr;
  PendingCounts counts;
  // A report that does not decode is dropped, and the machine rests without any database write.
  if (DecodePendingCounts(std::span<const uint8_t>(tr.answer, static_cast<size_t>(tr.answer_len)),
                          &counts) != kMessageOk) {
    DropAction(t, kIdPendingCounts, "mensagem curta");
    t.action.state = EstRepouso;
    return;
  }
  t.Log("Tentativa Atualizacao pendon002");
  const std::string load = TwoDigits(counts.first);
  // At most kAttempts (2) writes: the first that returns 0 ends the loop. If both fail the machine
  // still rests.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (t.db().atu_pendon002(load, counts.second, t.end_ip()) == 0) break;
  }
  t.action.state = EstRepouso;
}

}  // namespace vonel
