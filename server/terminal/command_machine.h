// The command machine pushes one command at a time through the command channel and waits
// for the terminal's answer; the bookkeeping machine records how a command ended. The
// exchange states they share with the action machine are exchange.h.
//
// Command machine (the continuation is where the machine goes after sending and after the
// answer; a builder sets it, arms the command timer for 30 s with AbortaComando and enters
// PtxStringComando):
//
//   EstInicioComando   a command from the database: the number from the request, the link
//                      busy for actions; 25, 26: status '6', not sent; refused numbers:
//                      status '7'; both -> bookkeeping EnvRespNovell. Otherwise the
//                      row's builder:
//     MontaComando     plain rows and the rows filled from the parameter text; status
//                      '6' -> PtxStringComando, continuation RecebeDadosComando
//     MontaDataHora    19: ver_fusohor, up to 5 tries -> PtxStringComando; after 5
//                      failures: the periodic push ends quietly, a database request is
//                      recorded as failed (EnvRespNovell)
//     RecusaTransferencia  rows sent as multi-frame transfers (blocks, templates, smart
//                      cards, record collection), whose transfers are not part of this
//                      server yet: status '7' -> EnvRespNovell
//   EstInicioComandoDataHora  the periodic date and time -> MontaDataHora
//   EstInicioComandoListas    the pending lists, by list selector -> their builders
//   CargaDigitaisAutomatica   the automatic template load
//                      (the list and template builders come with their transfers; until
//                      then the command ends quietly and the work stays pending)
//   PtxStringComando .. WaitProcComando  the exchange (exchange.h)
//   RecebeDadosComando the answer is awaited for 20 s, continuation ReportComando
//   ReportComando      the answer checked, the notice text prepared -> a recorder; an
//                      answer with another code: RecebeDadosComando again, at most 5
//                      times; then recorded as failed
//   GravaRespComando, GravaRespComandoAplLPOn, GravaRespComandoQtdPend,
//   GravaRespExclusaoPend, GravaRespAtualizacaoForcada   record the outcome
//                      -> EstRepousoComando, bookkeeping AtRepouso; when they keep
//                      failing: event 0x7C, warm start
//   GravaRespPendencia, GravaRespLimpeza  record a list's outcome -> the command ends,
//                      the slot is free; when they keep failing: event 0xD8 / 0x7E
//   TimeoutListas      a list not answered: recorded as failed, the command ends
//   AbortaComando      time-out or link loss: status '7', bookkeeping -> EnvRespNovell
//   AvisoAoCpbbComando writes the notice started by AvisaCpbbComando -> its continuation
//   EstRepousoComando  rest
//
// Bookkeeping machine:
//
//   EnvRespNovell      records a command that was not executed (notice, 5 attempts;
//                      then event 0x7C and the warm start) -> EstRepousoComando, AtRepouso
//   AtRepouso          slot free: both machines rest; command in progress:
//                      -> GravaEstrutComando
//   GravaEstrutComando writes a database command's request back (5 attempts; then event
//                      0x8E to the event log) -> FechamentoArquivos
//   FechamentoArquivos closes the transfer file -> LiberaEstruturaComandos
//   LiberaEstruturaComandos  slot free -> Aguarda
//   Aguarda            "Aguarda...": both machines rest, the link is free for actions
//
// The status of a command's request, and the kind of its notice, as every recorder
// writes them: executed '6' becomes '0' with kind '8'; refused or failed '7' becomes '3'
// with kind '9' (RecordStatus).
//
// All on the terminal's own thread.
#pragma once

#include "server/terminal/exchange.h"
#include "server/terminal/terminal.h"

namespace vonel {

void EstInicioComando(Terminal& t);
void EstInicioComandoDataHora(Terminal& t);
void EstInicioComandoListas(Terminal& t);
void CargaDigitaisAutomatica(Terminal& t);

void MontaComando(Terminal& t);
void MontaDataHora(Terminal& t);
void RecusaTransferencia(Terminal& t);

void RecebeDadosComando(Terminal& t);
void ReportComando(Terminal& t);

void GravaRespComando(Terminal& t);
void GravaRespComandoAplLPOn(Terminal& t);
void GravaRespComandoQtdPend(Terminal& t);
void GravaRespExclusaoPend(Terminal& t);
void GravaRespAtualizacaoForcada(Terminal& t);
void GravaRespPendencia(Terminal& t);
void GravaRespLimpeza(Terminal& t);
void TimeoutListas(Terminal& t);

void AbortaComando(Terminal& t);
void EstRepousoComando(Terminal& t);

void EnvRespNovell(Terminal& t);
void AtRepouso(Terminal& t);
void GravaEstrutComando(Terminal& t);
void FechamentoArquivos(Terminal& t);
void LiberaEstruturaComandos(Terminal& t);
void Aguarda(Terminal& t);

// The end of the terminal thread: a command still in progress is closed.
void FinalizaComando(Terminal& t);

// The status mapping of the recorders: the request's status becomes '0' or '3' (logged)
// and the notice kind '8' or '9' is returned.
char RecordStatus(Terminal& t);

}  // namespace vonel
