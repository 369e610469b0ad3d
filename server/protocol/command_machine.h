// The command machine pushes one command at a time through the command channel and waits
// for the terminal's answer; the bookkeeping machine records how a command ended.
//
// Command machine (continuation = where the machine goes after sending or after the
// answer; the caller sets it, arms the command timer and enters PtxStringComando):
//
//   EstInicioComando*  starts of the issued commands (builders not built yet: rest)
//   PtxStringComando   link 1: hand the command to the main thread -> WaitTxComando
//                      link down: notice 14, event 0xAC, then the warm start
//   WaitTxComando      sent -> continuation; link down -> AbortaComando
//   PrxDadosComando    link 1 -> WaitMsgComando; link down -> WaitRxComando
//   WaitMsgComando     stop; the answer (message 1035) enters WaitRxComando
//   WaitRxComando      answer -> command bytes, timer stopped -> continuation;
//                      nothing there -> WaitMsgComando; link down -> WaitProcComando
//   WaitProcComando    stop; the command timer still armed ends the command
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

#include "server/protocol/protocol_record.h"

namespace vonel {

// Seconds of the command timer while a command is handed over and answered.
inline constexpr int kCommandSendSeconds = 30;

void EstInicioComando(int nt);
void EstInicioComandoDataHora(int nt);
void EstInicioComandoListas(int nt);
void CargaDigitaisAutomatica(int nt);

void PtxStringComando(int nt);
void WaitTxComando(int nt);
void PrxDadosComando(int nt);
void WaitMsgComando(int nt);
void WaitRxComando(int nt);
void WaitProcComando(int nt);
void AbortaComando(int nt);
void AvisoAoCpbbComando(int nt);
void EstRepousoComando(int nt);

void EnvRespNovell(int nt);
void AtRepouso(int nt);
void GravaEstrutComando(int nt);
void LiberaEstruturaComandos(int nt);
void Aguarda(int nt);

// Starts a notice from the command side: notice code `code`, then `next` once written.
// With the database clock the notice carries the database's date and time; otherwise
// those of the answer (bytes 4-6 DD MM YY, 2-3 hh mm). The command machine goes to
// AvisoAoCpbbComando.
void AvisaCpbbComando(uint8_t code, StateRoutine next, int nt, bool database_clock);

// The end of the terminal thread: a command still in progress is closed.
void FinalizaComando(int nt);

}  // namespace vonel
