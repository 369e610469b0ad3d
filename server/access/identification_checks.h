// The decision of an I request: the checks the request selects (ProcessaRegS_Ret) and
// the decision code with its access code (PreparaGravaLog). States of the terminal's
// action machine.
//
//   ProcessaRegS_Ret   the selected checks into status1/status2 (none when the status is
//                      not 0), the message, "ProcessaRegS_Ret...Num Reg %d"
//                                                              -> PreparaGravaLog
//   PreparaGravaLog    decision code, access code ("Codigo de Acesso %d"), release test
//                      released and the person found          -> AtualizaTabela
//                      otherwise ("Unlock OK!!!" when found)   -> GravaLog
//
// The passage is then logged and answered with J (GravaLog, passage_log.h).
#pragma once

#include <string_view>

#include "server/access/access_lookups.h"
#include "server/access/access_record.h"
#include "server/protocol/transaction_record.h"

namespace vonel {

// The checks of an I request for terminal `nt` (address `end_ip`) on the person's records:
// sets status1, status2, function_ok, meal_result, the message, and the access record's
// positions 23-24 and 25-27 as the checks say.
void RunIdentificationChecks(const AccessLookups& db, int nt, std::string_view end_ip,
                             TransactionRecord* tr, AccessRecord* access, const RegisHA& regisha);

// The decision code of the request as it stands (the first row of the decision table
// that holds), with the personal code unscrambled with `pin_offset`.
uint8_t DecideIdentification(const TransactionRecord& tr, const AccessRecord& access,
                             int pin_offset);

void ProcessaRegS_Ret(int nt);
void PreparaGravaLog(int nt);

}  // namespace vonel
