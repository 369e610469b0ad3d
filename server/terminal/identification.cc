/*
 * Two states of the terminal's action machine that decide an identification request.
 * ProcessaRegS_Ret runs the identification checks into the transaction record and the access data.
 * PreparaGravaLog derives the decision and access codes from them and chooses between the table
 * update and the passage log.
 */
#include "server/terminal/identification.h"

#include "server/access/access_codes.h"
#include "server/access/identification_checks.h"
#include "server/terminal/passage_log.h"
#include "server/terminal/table_update.h"

namespace vonel {

void ProcessaRegS_Ret(Terminal& t) {
  RunIdentificationChecks(t.db().lookups(), t.nt(), t.end_ip(), &t.tr, &t.access, t.regisha,
                          t.log());
  t.Log("ProcessaRegS_Ret...Num Reg %d", t.tr.num_reg);
  t.action.state = PreparaGravaLog;
}

void PreparaGravaLog(Terminal& t) {
  t.Log("PreparaGravaLog");
  t.Log("Nodar numero: %d", t.nt());
  TransactionRecord& tr = t.tr;
  tr.decision_code = DecideIdentification(tr, t.access, t.settings().pin_offset);
  t.Log("Codigo de Acesso %d", LookupAccessCode(tr.decision_code, tr.access_column));
  const AccessCodeResult code = PrepareAccessCode(tr.decision_code, tr.access_column);
  tr.access_code = code.access_code;
  if (code.released) {
    tr.retry1 = 0;
    tr.retry2 = 0;
    // Released: the table update follows only when num_reg is above zero, the case where the
    // checks found the person; otherwise the passage goes straight to the log.
    t.action.state = tr.num_reg > 0 ? AtualizaTabela : GravaLog;
    return;
  }
  if (tr.num_reg > 0) t.Log("Unlock OK!!!");
  t.action.state = GravaLog;
}

}  // namespace vonel
