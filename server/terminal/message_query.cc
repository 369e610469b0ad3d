/*
 * Answers a terminal's request for a person's display message. The request is decoded from
 * tr.answer, the database is queried for tr.matricula, and the built answer overwrites tr.answer
 * before SendAnswer sends it and rests the machine. A failed query returns with the state
 * unchanged, so the machine runs this routine again and counts the retry in tr.retry1.
 */
#include "server/terminal/message_query.h"

#include <optional>
#include <span>
#include <string>

#include "server/protocol/message_answers.h"
#include "server/protocol/message_queries.h"
#include "server/terminal/action_machine.h"
#include "server/terminal/exchange.h"

namespace vonel {

namespace {

constexpr uint8_t kQueryAttempts = 5;
constexpr int32_t kHasMessage = 1;
constexpr int32_t kNoMessage = 0;

}  // namespace

void MensagemPessoa(Terminal& t) {
  TransactionRecord& tr = t.tr;
  t.Log("MensagemPessoa");
  MessageRequest request;
  if (DecodeMessageRequest(std::span<const uint8_t>(tr.answer, static_cast<size_t>(tr.answer_len)),
                           &request) != kMessageOk) {
    DropAction(t, kIdMessageRequest, "mensagem curta");
    t.action.state = EstRepouso;
    return;
  }
  if (!request.wants_message) {
    SendAnswer(t, EstRepouso);  // the request, unchanged, is the answer
    return;
  }
  std::optional<std::string> message;
  // After kQueryAttempts (5) failed queries the database is skipped, and the answer goes out with
  // no message.
  if (tr.retry1 < kQueryAttempts) {
    std::string text;
    const int32_t r = t.db().proc_mat_mens(tr.matricula, &text);
    if (r != kHasMessage && r != kNoMessage) {
      ++tr.retry1;
      return;
    }
    if (r == kHasMessage) message = text;
  } else {
    t.Log("Mensagem nao consultada, matricula %s", tr.matricula);
  }
  // Cleared so the next request starts with its full count of attempts.
  tr.retry1 = 0;
  tr.answer_len = BuildMessageAnswer(message, tr.answer);
  SendAnswer(t, EstRepouso);
}

}  // namespace vonel
