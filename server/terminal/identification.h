// The decision of an I request, states of the terminal's action machine.
//
//   ProcessaRegS_Ret   the checks the request selects (server/access/identification_checks.h)
//                      into status1/status2, the message; "ProcessaRegS_Ret...Num Reg %d"
//                                                              -> PreparaGravaLog
//   PreparaGravaLog    decision code, access code ("Codigo de Acesso %d"), release test
//                      released and the person found          -> AtualizaTabela
//                      otherwise ("Unlock OK!!!" when found)   -> GravaLog
//
// The passage is then logged and answered with J (GravaLog, passage_log.h).
#pragma once

#include "server/terminal/terminal.h"

namespace vonel {

void ProcessaRegS_Ret(Terminal& t);
void PreparaGravaLog(Terminal& t);

}  // namespace vonel
