/*
 * Runs one terminal's consultation exchange as states of its action machine. SendAnswer arms the
 * consultation timer and enters PtxStringConsulta, which queues the answer and moves on to WaitTx.
 * The receive path enters through PrepRecAcaoNodar and PrxDadosCod, stops in WaitMsgRx and resumes
 * in DadoRec. PtxStringConsulta, WaitTx, PrxDadosCod and DadoRec branch on the channel's link
 * value. A normal exit stops the timer and follows the ProtocolRecord's prox_est, while link 0 or
 * timer expiry ends in the warm-start notice.
 */
#include "server/protocol/consultation_exchange.h"

#include <cstdint>
#include <string>

#include "server/link/frame.h"
#include "server/link/protocol_timers.h"
#include "server/link/send_requests.h"
#include "server/link/terminal_slot.h"
#include "server/link/warm_start.h"
#include "server/protocol/action_machine.h"
#include "server/protocol/reply_analysis.h"
#include "server/startup/operator_log.h"

namespace vonel {

namespace {

// Reads the consultation channel's link value atomically; callers treat 1, 0 and any other value
// differently.
uint8_t Link(int nt) { return Slot(nt).consulta.link.load(); }

// The continuation, or the rest state when none was set.
StateRoutine Next(const ProtocolRecord& p) { return p.prox_est ? p.prox_est : EstRepouso; }

}  // namespace

void SendAnswer(int nt, StateRoutine next) {
  ProtocolRecord& p = Protocol(nt);
  // The timer is armed before the state changes, so an answer that never leaves still reaches
  // DesativaProcesso after kAnswerSeconds.
  StartTimer(nt, ConsultaTimer(nt), kAnswerSeconds, DesativaProcesso);
  p.prox_est = next;
  p.action.Start(PtxStringConsulta);
}

void PtxStringConsulta(int nt) {
  LogLine("PtxStringConsulta");
  ProtocolRecord& p = Protocol(nt);
  TerminalChannel& c = Slot(nt).consulta;
  switch (Link(nt)) {
    case 1:
      c.SetOutgoing(p.tr.answer, p.tr.answer_len);
      // Leftover incoming bytes are dropped so that DadoRec cannot later take them as the reply to
      // this answer.
      if (c.incoming_length() != 0) c.ClearIncoming();
      RequestSendConsulta(nt);
      p.action.state = WaitTx;
      break;
    case 0:
      // The timer is stopped before the notice so that its expiry cannot also run
      // DesativaProcesso.
      StopTimer(nt, ConsultaTimer(nt));
      p.event_code.store(0xAC);
      AvisaCpbb(14, WarmStart, nt, true);
      break;
    default:
      // Another link value never lasts: wait for the next event rather than spin.
      p.action.Stop();
      break;
  }
}

void WaitTx(int nt) {
  LogLine("WaitTx");
  ProtocolRecord& p = Protocol(nt);
  if (Link(nt) == 0) {
    StopTimer(nt, ConsultaTimer(nt));
    p.action.state = DesativaProcesso;
  } else if (Slot(nt).consulta.outgoing_length() == 0) {
    StopTimer(nt, ConsultaTimer(nt));
    p.action.state = Next(p);
  } else {
    // The main thread could not send the frame: the 30 s timer ends the exchange.
    p.action.Stop();
  }
}

void PrepRecAcaoNodar(int nt) {
  LogLine("PrepRecAcaoNodar");
  ProtocolRecord& p = Protocol(nt);
  StartTimer(nt, ConsultaTimer(nt), kReplySeconds, DesativaProcesso);
  p.prox_est = AnaliseAcaoNodar;
  p.action.state = PrxDadosCod;
}

void PrxDadosCod(int nt) {
  LogLine("PrxDadosCod");
  ProtocolRecord& p = Protocol(nt);
  switch (Link(nt)) {
    case 1:
      p.action.state = WaitMsgRx;
      break;
    case 0:
      p.action.state = WaitRxProc;
      break;
    default:
      p.action.Stop();
      break;
  }
}

void WaitMsgRx(int nt) {
  LogLine("WaitMsgRx");
  Protocol(nt).action.Stop();
}

// A link of 0 or an empty incoming buffer sends the machine back to a waiting state without
// consuming anything, and the timer keeps running.
void DadoRec(int nt) {
  ProtocolRecord& p = Protocol(nt);
  TerminalChannel& c = Slot(nt).consulta;
  if (Link(nt) == 0) {
    p.action.state = WaitRxProc;
    return;
  }
  if (c.incoming_length() == 0) {
    p.action.state = WaitMsgRx;
    return;
  }
  LogLine("DadoRec");
  // answer_len is overwritten with the reply length, so the reply replaces the answer in the same
  // buffer.
  p.tr.answer_len = c.TakeIncoming(p.tr.answer);
  for (const std::string& line :
       frame::HexLines(p.tr.answer, static_cast<size_t>(p.tr.answer_len))) {
    LogLine("%s", line.c_str());
  }
  // prox_est is logged as the routine's address, cast through intptr_t.
  LogLine("ProxEst-> %ld", static_cast<long>(reinterpret_cast<intptr_t>(p.prox_est)));
  StopTimer(nt, ConsultaTimer(nt));
  p.action.state = Next(p);
}

void WaitRxProc(int nt) {
  LogLine("WaitRxProc!!!");
  Protocol(nt).action.Stop();
}

void DesativaProcesso(int nt) {
  LogLine("desativa processo nt=%d", nt);
  ProtocolRecord& p = Protocol(nt);
  p.action.running.store(true);
  p.event_code.store(0xAB);
  AvisaCpbb(14, WarmStart, nt, true);
}

}  // namespace vonel
