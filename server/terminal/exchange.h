// The exchange with the terminal: send one payload, wait until it has left, and, when the
// terminal must reply, wait for the reply. Built once and run by two machines: the action
// machine on the consultation channel, guarded by the consultation timer, and the command
// machine on the command channel, guarded by the command timer. Each side keeps its own
// ExchangeState in the terminal (the continuation and whether a reply is awaited).
//
//   state     action tag         command tag         link 1                link down
//   send      PtxStringConsulta  PtxStringComando    replies left over are  timer stopped,
//                                                    dropped (logged); the  event 0xAC,
//                                                    payload goes out       notice 14, then
//                                                                -> sent    the warm start
//   sent      WaitTx             WaitTxComando       out: timer stopped     timer stopped
//                                                    -> continuation;       -> the side's
//                                                    not out: wait, the     failure
//                                                    timer ends it
//   (ExpectReply: the states PrepRecAcaoNodar, RecebeDadosComando, RecebeDadosInic arm the
//    timer for the reply, set the continuation)                   -> ready
//   ready     PrxDadosCod        PrxDadosComando     -> waiting             -> received
//   waiting   WaitMsgRx          WaitMsgComando      stop; the reply's message enters
//                                                    `received`
//   received  DadoRec            WaitRxComando       reply -> the side's    -> idle
//                                                    buffer, timer stopped
//                                                    -> continuation; none
//                                                    there -> waiting
//   idle      WaitRxProc!!!      WaitProcComando!!!  stop: the timer still armed ends it
//
// A reply is taken only while one is awaited (from ExpectReply until it is taken, or the
// side fails or rests); one that comes at any other time is logged and dropped by the
// terminal thread, so a stray answer never re-runs the last continuation.
//
// What differs between the two sides is data (kSides in exchange.cc), and shown here:
//   - log tags, channel, timer, the buffer that holds the payload and then the reply
//     (the answer buffer; the command buffer);
//   - the failure on a time-out or when the link drops while the payload leaves:
//     DesativaProcesso (notice 14, warm start) / AbortaComando (the command is recorded as
//     failed and the machine rests);
//   - the rest state: EstRepouso / EstRepousoComando;
//   - a link flag other than 0 and 1 (set only while a thread attaches or ends): the action
//     side waits for the next event, the command side treats it as a link that is down;
//   - DadoRec logs its tag once it has a reply, WaitRxComando as soon as it runs.
//
// Notices (AvisaCpbb / AvisaCpbbComando, then AvisoAoCpbb / AvisoAoCpbbComando) are the
// same on both sides: a NoticeRecord of kind '1' written with sqlavisa_cpbb_novell_tcp, up
// to 5 attempts; then the continuation, or after 5 failures the side's rest state (the
// fatal continuation is not taken), except that a terminal whose initialisation is not
// answered is warm-started all the same, and that a notice may name where to go instead
// of resting when it is dropped (a consultation given up answers its refusal then).
//
// All on the terminal's own thread.
#pragma once

#include <cstdint>

#include "server/terminal/machine.h"
#include "server/terminal/terminal.h"

namespace vonel {

enum class Side : uint8_t { kConsulta = 0, kComando = 1 };

namespace exchange {
template <Side S>
void Send(Terminal& t);
template <Side S>
void Sent(Terminal& t);
template <Side S>
void Ready(Terminal& t);
template <Side S>
void Waiting(Terminal& t);
template <Side S>
void Received(Terminal& t);
template <Side S>
void Idle(Terminal& t);
template <Side S>
void WriteNotice(Terminal& t);

extern template void Send<Side::kConsulta>(Terminal&);
extern template void Send<Side::kComando>(Terminal&);
extern template void Sent<Side::kConsulta>(Terminal&);
extern template void Sent<Side::kComando>(Terminal&);
extern template void Ready<Side::kConsulta>(Terminal&);
extern template void Ready<Side::kComando>(Terminal&);
extern template void Waiting<Side::kConsulta>(Terminal&);
extern template void Waiting<Side::kComando>(Terminal&);
extern template void Received<Side::kConsulta>(Terminal&);
extern template void Received<Side::kComando>(Terminal&);
extern template void Idle<Side::kConsulta>(Terminal&);
extern template void Idle<Side::kComando>(Terminal&);
extern template void WriteNotice<Side::kConsulta>(Terminal&);
extern template void WriteNotice<Side::kComando>(Terminal&);
}  // namespace exchange

// The states by their names on each side.
inline constexpr StateRoutine PtxStringConsulta = &exchange::Send<Side::kConsulta>;
inline constexpr StateRoutine WaitTx = &exchange::Sent<Side::kConsulta>;
inline constexpr StateRoutine PrxDadosCod = &exchange::Ready<Side::kConsulta>;
inline constexpr StateRoutine WaitMsgRx = &exchange::Waiting<Side::kConsulta>;
inline constexpr StateRoutine DadoRec = &exchange::Received<Side::kConsulta>;
inline constexpr StateRoutine WaitRxProc = &exchange::Idle<Side::kConsulta>;
inline constexpr StateRoutine AvisoAoCpbb = &exchange::WriteNotice<Side::kConsulta>;

inline constexpr StateRoutine PtxStringComando = &exchange::Send<Side::kComando>;
inline constexpr StateRoutine WaitTxComando = &exchange::Sent<Side::kComando>;
inline constexpr StateRoutine PrxDadosComando = &exchange::Ready<Side::kComando>;
inline constexpr StateRoutine WaitMsgComando = &exchange::Waiting<Side::kComando>;
inline constexpr StateRoutine WaitRxComando = &exchange::Received<Side::kComando>;
inline constexpr StateRoutine WaitProcComando = &exchange::Idle<Side::kComando>;
inline constexpr StateRoutine AvisoAoCpbbComando = &exchange::WriteNotice<Side::kComando>;

// Seconds the consultation timer allows for an answer to leave, and for the reply.
inline constexpr int kAnswerSeconds = 30;
inline constexpr int kReplySeconds = 60;
// Seconds of the command timer while a command is handed over, and for its answer.
inline constexpr int kCommandSendSeconds = 30;
inline constexpr int kCommandAnswerSeconds = 20;

// Hands the side's buffer (answer / command, with its length) to the exchange: arms the
// side's timer for `seconds` with the side's failure, sets the continuation to `next`
// and enters `send` on the side's machine.
void SendPayload(Terminal& t, Side side, int seconds, StateRoutine next);
// The action side with its 30 seconds: how every answer to the terminal is sent.
void SendAnswer(Terminal& t, StateRoutine next);

// After the payload left: the reply is awaited. Arms the side's timer for `seconds` with
// the side's failure, sets the continuation to `next` and goes to `ready`.
void ExpectReply(Terminal& t, Side side, int seconds, StateRoutine next);

// Ends the wait for a reply (a failure or a rest of the side).
void StopExpecting(Terminal& t, Side side);

// Starts a notice with code `code` on the side's machine; once it is written the machine
// goes to `next`, and when it cannot be written (5 attempts) to `dropped`, or without one
// to the side's rest. With the database clock the notice carries the database's date and
// time (asked up to 10 times), otherwise the passage time of the terminal's passage result.
void StartNotice(Terminal& t, Side side, uint8_t code, StateRoutine next, bool database_clock,
                 StateRoutine dropped = nullptr);
inline void AvisaCpbb(Terminal& t, uint8_t code, StateRoutine next, bool database_clock = true,
                      StateRoutine dropped = nullptr) {
  StartNotice(t, Side::kConsulta, code, next, database_clock, dropped);
}
inline void AvisaCpbbComando(Terminal& t, uint8_t code, StateRoutine next,
                             bool database_clock = true) {
  StartNotice(t, Side::kComando, code, next, database_clock);
}

}  // namespace vonel
