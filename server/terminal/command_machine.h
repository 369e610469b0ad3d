// The command machine pushes one command at a time through the command channel and waits
// for the terminal's answer; the bookkeeping machine records how a command ended. The
// exchange states they share with the action machine are exchange.h.
//
// Command machine (continuation = where the machine goes after sending or after the
// answer; the caller sets it, arms the command timer and enters PtxStringComando):
//
//   EstInicioComando*  starts of the issued commands (builders not built yet: rest)
//   PtxStringComando .. WaitProcComando  the exchange (exchange.h)
//   RecebeDadosComando the answer is awaited for 20 s              -> PrxDadosComando
//   AbortaComando      time-out or link loss: status '7', bookkeeping -> EnvRespNovell
//   AvisoAoCpbbComando writes the notice started by AvisaCpbbComando -> its continuation;
//                      after 5 failures -> EstRepousoComando
//   EstRepousoComando  rest
//
// Bookkeeping machine:
//
//   EnvRespNovell      records a command that was not executed (notice, 5 attempts;
//                      then event 0x7C and the warm start) -> EstRepousoComando, AtRepouso
//   AtRepouso          slot free: both machines rest; command in progress: -> GravaEstrutComando
//   GravaEstrutComando writes the command request back (comes with the command issuing;
//                      now -> LiberaEstruturaComandos)
//   LiberaEstruturaComandos  slot free -> Aguarda
//   Aguarda            "Aguarda...": both machines rest, the link is free for actions
#pragma once

#include "server/terminal/exchange.h"
#include "server/terminal/terminal.h"

namespace vonel {

void EstInicioComando(Terminal& t);
void EstInicioComandoDataHora(Terminal& t);
void EstInicioComandoListas(Terminal& t);
void CargaDigitaisAutomatica(Terminal& t);

void RecebeDadosComando(Terminal& t);
void ReportComando(Terminal& t);
void AbortaComando(Terminal& t);
void EstRepousoComando(Terminal& t);

void EnvRespNovell(Terminal& t);
void AtRepouso(Terminal& t);
void GravaEstrutComando(Terminal& t);
void LiberaEstruturaComandos(Terminal& t);
void Aguarda(Terminal& t);

// The end of the terminal thread: a command still in progress is closed.
void FinalizaComando(Terminal& t);

}  // namespace vonel
