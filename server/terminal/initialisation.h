// The terminal's initialisation: when its thread has attached to the database, the server
// sends it the initialisation command "." on the command channel and waits until it
// answers "."; from the moment the command is handed over, the slot is in service and the
// terminal's frames reach its machines.
//
//   InicTerm             the command ".", command timer 30 s, in service  -> PtxStringComando
//   (PtxStringComando, WaitTxComando send it, then the continuation)
//   RecebeDadosInic      command timer 30 s, continuation VerificaInicializacao
//                                                                        -> PrxDadosComando
//   (PrxDadosComando, WaitMsgComando, WaitRxComando wait for the answer)
//   VerificaInicializacao  "." -> "fim ok de inicializacao ...", EstRepousoComando
//                        another byte -> RecebeDadosInic, at most 5 more waits; then
//                        notice 14, event 0xAD, and the warm start
//
// A terminal that does not answer within 30 s is ended by the command timer
// (AbortaComando), which records the failed command and then warm-starts the terminal; so
// is one whose give-up notice cannot be written (exchange.h).
#pragma once

#include "server/terminal/terminal.h"

namespace vonel {

void InicTerm(Terminal& t);
void RecebeDadosInic(Terminal& t);
void VerificaInicializacao(Terminal& t);

}  // namespace vonel
