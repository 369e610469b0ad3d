/*
 * Implements the per-terminal state routines of the command and bookkeeping machines. Each routine
 * is called with the terminal number nt, works on that terminal's ProtocolRecord and TerminalSlot,
 * and either sets its machine's next state or stops it until something restarts it. A command is
 * handed to the main thread through the slot's outgoing buffer, and its answer is read back from
 * the incoming buffer into the same tr.command buffer. tr.retry1 counts attempts for both the
 * notice writer and EnvRespNovell, so each path resets it before starting, and command_slot tells
 * whether a command is in progress.
 */
#include "server/protocol/command_machine.h"

#include <cstring>
#include <string>

#include "server/db/terminal_ops.h"
#include "server/link/frame.h"
#include "server/link/protocol_timers.h"
#include "server/link/send_requests.h"
#include "server/link/terminal_slot.h"
#include "server/link/warm_start.h"
#include "server/protocol/conversions.h"
#include "server/protocol/notice_record.h"
#include "server/startup/operator_log.h"

namespace vonel {

namespace {

// Notices and recordings are tried this many times before the machine gives up.
constexpr uint8_t kNoticeAttempts = 5;

// Only the exact value 1 counts as up.
bool LinkUp(int nt) { return Slot(nt).comando.link.load() == 1; }

// The request status and notice kind of a command that ended: executed '6' becomes '0'
// with kind '8', refused or failed '7' becomes '3' with kind '9'.
char RecordStatus(ProtocolRecord& p) {
  // The status is the first byte of the pending record and changes in place, so a later write of
  // that record carries it. A repeated call keeps the outcome: '0' stays '0' with the executed
  // kind and '3' stays '3' with the failed kind, which matters because EnvRespNovell calls this on
  // each attempt.
  char& status = p.pending[0];
  char kind = kNoticeKindFailed;
  if (status == '6' || status == '0') {
    status = '0';
    kind = kNoticeKindExecuted;
  } else if (status == '7') {
    status = '3';
  }
  LogLine(" >status Comando :%02X", static_cast<unsigned char>(status));
  LogLine(" >status Aviso   :%02X", static_cast<unsigned char>(kind));
  return kind;
}

}  // namespace

// ---- Starts of the issued commands. Their builders (the command catalogue, date and
// time, lists, templates) come with the command issuing; until then a start closes the
// request unsent and the machine rests.

namespace {
// Freeing the slot lets AtRepouso and FinalizaComando see no command in progress.
void CloseUnbuilt(int nt) {
  ProtocolRecord& p = Protocol(nt);
  p.command_slot.store(kCommandSlotFree);
  p.command.state = EstRepousoComando;
}
}  // namespace

void EstInicioComando(int nt) {
  LogLine("EstInicioComando");
  CloseUnbuilt(nt);
}

// Every start logs the same "EstInicioComando" line, so the log does not tell them apart.
void EstInicioComandoDataHora(int nt) {
  LogLine("EstInicioComando");
  CloseUnbuilt(nt);
}

void EstInicioComandoListas(int nt) {
  LogLine("EstInicioComando");
  CloseUnbuilt(nt);
}

void CargaDigitaisAutomatica(int nt) {
  LogLine("EstInicioComando");
  CloseUnbuilt(nt);
}

// ---- Sending.

void PtxStringComando(int nt) {
  LogLine("PtxStringComando");
  ProtocolRecord& p = Protocol(nt);
  TerminalSlot& s = Slot(nt);
  // The timer is stopped before the notice. The database clock is asked for, since tr.command
  // still holds the outgoing command and not an answer, and WarmStart is the notice's continuation
  // once it is written.
  if (!LinkUp(nt)) {
    StopTimer(nt, ComandoTimer(nt));
    p.event_code.store(0xAC);
    AvisaCpbbComando(14, WarmStart, nt, true);
    return;
  }
  s.comando.SetOutgoing(p.tr.command, p.tr.command_length);
  // Clearing the incoming buffer keeps a leftover answer from being taken for this command's
  // answer in WaitRxComando.
  s.comando.ClearIncoming();
  RequestSendComando(nt);
  p.command.state = WaitTxComando;
}

void WaitTxComando(int nt) {
  LogLine("WaitTxComando");
  ProtocolRecord& p = Protocol(nt);
  if (!LinkUp(nt)) {
    StopTimer(nt, ComandoTimer(nt));
    p.command.state = AbortaComando;
  } else if (Slot(nt).comando.outgoing_length() == 0) {
    StopTimer(nt, ComandoTimer(nt));
    // A null continuation sends the machine to rest.
    p.command.state = p.command_next ? p.command_next : EstRepousoComando;
  } else {
    // The main loop did not take the frame (it is ending): wait; the timer ends it.
    p.command.Stop();
  }
}

// ---- Waiting for the answer.

void PrxDadosComando(int nt) {
  LogLine("PrxDadosComando");
  // The answer is waited for only while the link is up; otherwise WaitRxComando finds the link
  // down and parks in WaitProcComando.
  Protocol(nt).command.state = LinkUp(nt) ? WaitMsgComando : WaitRxComando;
}

void WaitMsgComando(int nt) {
  LogLine("WaitMsgComando");
  // The machine stays stopped until the answer restarts it at WaitRxComando.
  Protocol(nt).command.Stop();
}

void WaitRxComando(int nt) {
  LogLine("WaitRxComando");
  ProtocolRecord& p = Protocol(nt);
  TerminalSlot& s = Slot(nt);
  if (!LinkUp(nt)) {
    // The timer is left armed; its expiry is what ends the command from WaitProcComando.
    p.command.state = WaitProcComando;
    return;
  }
  if (s.comando.incoming_length() == 0) {
    p.command.state = WaitMsgComando;
    return;
  }
  // TakeIncoming copies the answer over the sent command in tr.command and returns its length,
  // which every later reader of the answer uses.
  p.tr.command_length = s.comando.TakeIncoming(p.tr.command);
  for (const std::string& line :
       frame::HexLines(p.tr.command, static_cast<size_t>(p.tr.command_length))) {
    LogLine("%s", line.c_str());
  }
  // The continuation pointer is logged as a number only to trace which state follows.
  LogLine("ProxEst-> %ld", static_cast<long>(reinterpret_cast<intptr_t>(p.command_next)));
  // The timer is stopped only once an answer was taken, never on an empty buffer.
  StopTimer(nt, ComandoTimer(nt));
  p.command.state = p.command_next ? p.command_next : EstRepousoComando;
}

void WaitProcComando(int nt) {
  LogLine("WaitProcComando!!!");
  Protocol(nt).command.Stop();
}

// ---- Failure and notices.

void AbortaComando(int nt) {
  LogLine("AbortaComando...");
  ProtocolRecord& p = Protocol(nt);
  // '7' is what RecordStatus later turns into '3' with the failed notice kind.
  p.pending[0] = '7';
  // EnvRespNovell counts its attempts in retry1, so it must start at 0.
  p.tr.retry1 = 0;
  p.command.Stop();
  p.bookkeeping.Start(EnvRespNovell);
}

void AvisaCpbbComando(uint8_t code, StateRoutine next, int nt, bool database_clock) {
  LogLine("AvisaCpbbComando");
  ProtocolRecord& p = Protocol(nt);
  p.tr.retry1 = 0;
  p.tr.notice_code = code;
  p.command_notice_next = next;
  p.command.Start(AvisoAoCpbbComando);
  // tr.command is passed so the date can come from the answer bytes when the database clock is not
  // asked for.
  const std::string datetime = NoticeDateTime(nt, database_clock, p.tr.command);
  // An empty date leaves the previous date text in place; strncpy copies at most one byte less
  // than the buffer.
  if (!datetime.empty()) {
    std::strncpy(p.command_notice_datetime, datetime.c_str(), sizeof p.command_notice_datetime - 1);
  }
}

void AvisoAoCpbbComando(int nt) {
  LogLine("AvisoAoCpbbComando");
  ProtocolRecord& p = Protocol(nt);
  // The notice is rebuilt on each run from the stored code and date.
  std::string notice = BuildNotice(Slot(nt).EndIp(), p.tr.notice_code, kNoticeKindEvent,
                                   NoticeEventText(p.command_notice_datetime, p.tr.matricula));
  // Five failed writes raise retry1 to 5, and the next run gives up to rest without the
  // continuation, so after a link-down notice WarmStart is not reached this way.
  if (p.tr.retry1 >= kNoticeAttempts) {
    p.tr.retry1 = 0;
    p.command.state = EstRepousoComando;
    return;
  }
  // 0 means written; otherwise the state is kept and the next run retries.
  if (avisa_cpbb_novell(nt, notice) == 0) {
    p.tr.retry1 = 0;
    p.command.state = p.command_notice_next ? p.command_notice_next : EstRepousoComando;
  } else {
    ++p.tr.retry1;
  }
}

void EstRepousoComando(int nt) {
  LogLine("EstRepousoComando");
  Protocol(nt).command.Stop();
}

// ---- Bookkeeping machine.

void EnvRespNovell(int nt) {
  LogLine("EnvRespNovell");
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  // After five failed writes the terminal is restarted with event 0x7C instead of retrying
  // further.
  if (tr.retry1 >= kNoticeAttempts) {
    tr.retry1 = 0;
    p.event_code.store(0x7C);
    WarmStart(nt);
    return;
  }
  char kind = RecordStatus(p);
  std::string notice =
      BuildNotice(Slot(nt).EndIp(), tr.command_number, kind, tr.command_notice_text);
  int32_t r = avisa_cpbb_novell(nt, notice);
  if (r != 0) {
    ++tr.retry1;
    p.last_error = r;
    return;
  }
  // The notice text is refilled with '5' after a write, so a later notice does not carry this
  // command's text.
  std::memset(tr.command_notice_text, '5', kNoticeTextLength);
  tr.retry1 = 0;
  p.last_error = 0;
  if (p.init_pending) {
    // The terminal never answered its initialisation: it is not left in service half
    // started, it is disconnected and starts again when it reconnects.
    p.init_pending = false;
    p.event_code.store(0xAB);
    WarmStart(nt);
    return;
  }
  // The command machine goes to rest and the bookkeeping machine to AtRepouso, which checks the
  // slot.
  p.command.Start(EstRepousoComando);
  p.bookkeeping.Start(AtRepouso);
}

void AtRepouso(int nt) {
  LogLine("AtRepouso");
  ProtocolRecord& p = Protocol(nt);
  // A command still in progress goes through the write-back and release steps before resting.
  if (p.command_slot.load() == kCommandSlotBusy) {
    p.bookkeeping_retry = 0;
    p.bookkeeping.state = GravaEstrutComando;
    return;
  }
  p.command.Stop();
  p.bookkeeping.Stop();
  // Both machines stop and the slot is freed.
  p.command_slot.store(kCommandSlotFree);
}

void GravaEstrutComando(int nt) {
  LogLine("GravaEstrutComando");
  Protocol(nt).bookkeeping.state = LiberaEstruturaComandos;
}

void LiberaEstruturaComandos(int nt) {
  LogLine("LiberaEstruturaComandos");
  ProtocolRecord& p = Protocol(nt);
  p.command_slot.store(kCommandSlotFree);
  p.bookkeeping_retry = 0;
  p.bookkeeping.state = Aguarda;
}

void Aguarda(int nt) {
  LogLine("Aguarda...");
  ProtocolRecord& p = Protocol(nt);
  p.command.Stop();
  p.bookkeeping.Stop();
  // transfer_busy is cleared, leaving the link free for actions.
  p.transfer_busy = false;
}

void FinalizaComando(int nt) {
  ProtocolRecord& p = Protocol(nt);
  // A second call does nothing, since the slot is free after the first.
  if (p.command_slot.load() != kCommandSlotBusy) return;
  LogLine("FINALIZA Comando...");
  // Only requests from the database get a failed notice with a '5'-filled text and have status '3'
  // written back; other origins are only stopped and freed.
  if (p.command_origin == kOriginDatabase) {
    std::string end_ip = Slot(nt).EndIp();
    avisa_cpbb_novell(nt, BuildNotice(end_ip, p.tr.command_number, kNoticeKindFailed,
                                      std::string(kNoticeTextLength, '5')));
    p.pending[0] = '3';
    LogLine("status cpnb = %c", p.pending[0]);
    grava_cp_novell(nt, end_ip, std::string_view(p.pending.data(), p.pending.size()));
  }
  p.command.Stop();
  p.bookkeeping.Stop();
  p.command_slot.store(kCommandSlotFree);
}

}  // namespace vonel
