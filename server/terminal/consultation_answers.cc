/*
 * Builds and sends the answers to a consultation as states of the terminal's action machine: each
 * leaves the answer bytes and tr.answer_len in the transaction, then SendAnswer hands off with
 * PrepRecAcaoNodar as the next state. When ProcessaRegCadastrado cannot build an answer, it sets
 * status 1 and switches the state to RefusalAnswer, which builds the refusal on a later step.
 */
#include "server/terminal/consultation_answers.h"

#include "server/access/consultation_answer.h"
#include "server/protocol/message_answers.h"
#include "server/terminal/action_machine.h"

namespace vonel {

void ProcessaRegCadastrado(Terminal& t) {
  t.Log("ProcessaRegCadastrado");
  TransactionRecord& tr = t.tr;
  EvaluateConsultation(t.db().lookups(), t.access_settings(), t.nt(), t.end_ip(), &tr, &t.access,
                       t.regisnovo, t.regisha, t.log());
  t.Log("processa_reg_cadastrado......Num Reg %d", tr.num_reg);
  if (tr.answer_len < 1) {
    // Only a PIN that is not six digits can stop the answer: refuse instead.
    t.Log("Resposta Y nao montada (%d), nt = %d", tr.answer_len, t.nt());
    tr.status = 1;
    t.action.state = RefusalAnswer;
    return;
  }
  SendAnswer(t, PrepRecAcaoNodar);
}

void RefusalAnswer(Terminal& t) {
  TransactionRecord& tr = t.tr;
  // The refusal's bytes come from the status already in tr, so the caller must set it first.
  tr.answer_len = BuildRefusalAnswer(tr.status, tr.pin_present, tr.answer);
  SendAnswer(t, PrepRecAcaoNodar);
}

void UnknownPersonAnswer(Terminal& t) {
  TransactionRecord& tr = t.tr;
  tr.status = tr.listed ? 0 : 2;
  tr.answer_len = BuildUnknownPersonAnswer(tr.listed, tr.pin_present, tr.answer);
  SendAnswer(t, PrepRecAcaoNodar);
}

}  // namespace vonel
