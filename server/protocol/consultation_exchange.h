// The consultation exchange: how the action machine hands an answer to the terminal and,
// when the terminal must reply, waits for the reply. The states are states of the action
// machine; ProxEst (ProtocolRecord::prox_est) says where to go once the answer has left
// or the reply has arrived. Whoever enters the exchange sets ProxEst first (SendAnswer
// does it all).
//
//   state             link 1                                   link 0
//   PtxStringConsulta answer -> consultation channel, send      notice 14 (event 0xAC),
//                     -> WaitTx                                 then the warm start
//   WaitTx            sent: timer stopped -> ProxEst            timer stopped -> deactivation
//                     not sent yet: wait (the 30 s timer ends it)
//   PrepRecAcaoNodar  timer 60 s, ProxEst = AnaliseAcaoNodar -> PrxDadosCod
//   PrxDadosCod       -> WaitMsgRx                              -> WaitRxProc
//   WaitMsgRx         stop; the reply (message 1032) enters DadoRec
//   DadoRec           reply -> answer buffer, timer stopped     -> WaitRxProc
//                     -> ProxEst; nothing there -> WaitMsgRx
//   WaitRxProc        stop; the timer still armed ends the exchange
//   DesativaProcesso  the timer's expiry (also a state): notice 14 (event 0xAB) with
//                     the database clock, then the warm start
//
// Shapes: send only (ProxEst EstRepouso: Z, J) and send and wait (ProxEst
// PrepRecAcaoNodar: the Y answers, whose reply is W or }).
//
// All on the terminal's own thread.
#pragma once

#include "server/protocol/protocol_record.h"

namespace vonel {

// Seconds the consultation timer allows for an answer to leave, and for the reply.
inline constexpr int kAnswerSeconds = 30;
inline constexpr int kReplySeconds = 60;

// Sends the answer held in the TransactionRecord (answer, answer_len): arms the
// consultation timer for 30 s with the deactivation, sets ProxEst to `next` and the
// action state to PtxStringConsulta.
void SendAnswer(int nt, StateRoutine next);

void PtxStringConsulta(int nt);
void WaitTx(int nt);
void PrepRecAcaoNodar(int nt);
void PrxDadosCod(int nt);
void WaitMsgRx(int nt);
void DadoRec(int nt);
void WaitRxProc(int nt);
void DesativaProcesso(int nt);

}  // namespace vonel
