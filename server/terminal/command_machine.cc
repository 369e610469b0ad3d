#include "server/terminal/command_machine.h"
#include "server/terminal/terminal_codes.h"

#include <cstring>
#include <string>

#include "server/protocol/notice_record.h"

namespace vonel {

namespace {

// Notices and recordings are tried this many times before the machine gives up.
constexpr uint8_t kNoticeAttempts = 5;

// The request status and notice kind of a command that ended: executed '6' becomes '0'
// with kind '8', refused or failed '7' becomes '3' with kind '9'.
char RecordStatus(Terminal& t) {
  char& status = t.pending[0];
  char kind = kNoticeKindFailed;
  if (status == '6' || status == '0') {
    status = '0';
    kind = kNoticeKindExecuted;
  } else if (status == '7') {
    status = '3';
  }
  t.Log(" >status Comando :%02X", static_cast<unsigned char>(status));
  t.Log(" >status Aviso   :%02X", static_cast<unsigned char>(kind));
  return kind;
}

// Until their builders come with the command issuing, a start closes the request unsent
// and the machine rests.
void CloseUnbuilt(Terminal& t) {
  t.command_slot.store(kCommandSlotFree);
  t.command.state = EstRepousoComando;
}

}  // namespace

// ---- Starts of the issued commands.

void EstInicioComando(Terminal& t) {
  t.Log("EstInicioComando");
  CloseUnbuilt(t);
}

void EstInicioComandoDataHora(Terminal& t) {
  t.Log("EstInicioComando");
  CloseUnbuilt(t);
}

void EstInicioComandoListas(Terminal& t) {
  t.Log("EstInicioComando");
  CloseUnbuilt(t);
}

void CargaDigitaisAutomatica(Terminal& t) {
  t.Log("EstInicioComando");
  CloseUnbuilt(t);
}

// ---- The answer.

void RecebeDadosComando(Terminal& t) {
  t.Log("RecebeDadosComando");
  ExpectReply(t, Side::kComando, kCommandAnswerSeconds, ReportComando);
}

void ReportComando(Terminal& t) {
  // The answers of issued commands are checked and recorded with the command issuing.
  t.Log("ReportComando");
  t.command.state = EstRepousoComando;
}

// ---- Failure and rest.

void AbortaComando(Terminal& t) {
  t.Log("AbortaComando...");
  StopExpecting(t, Side::kComando);
  t.pending[0] = '7';
  t.tr.retry1 = 0;
  t.command.Stop();
  t.bookkeeping.Start(EnvRespNovell);
}

void EstRepousoComando(Terminal& t) {
  t.Log("EstRepousoComando");
  StopExpecting(t, Side::kComando);
  t.command.Stop();
}

// ---- Bookkeeping machine.

void EnvRespNovell(Terminal& t) {
  t.Log("EnvRespNovell");
  TransactionRecord& tr = t.tr;
  if (tr.retry1 >= kNoticeAttempts) {
    tr.retry1 = 0;
    t.event_code.store(event_code::kCommandRecord);
    t.WarmStart();
    return;
  }
  const char kind = RecordStatus(t);
  const std::string notice =
      BuildNotice(t.end_ip(), tr.command_number, kind, tr.command_notice_text);
  const int32_t r = t.db().avisa_cpbb_novell(notice);
  if (r != 0) {
    ++tr.retry1;
    t.last_error = r;
    return;
  }
  std::memset(tr.command_notice_text, '5', kNoticeTextLength);
  tr.retry1 = 0;
  t.last_error = 0;
  if (t.init_pending) {
    // The terminal never answered its initialisation: it is not left in service half
    // started, it is disconnected and starts again when it reconnects.
    t.init_pending = false;
    t.event_code.store(event_code::kNoReply);
    t.WarmStart();
    return;
  }
  t.command.Start(EstRepousoComando);
  t.bookkeeping.Start(AtRepouso);
}

void AtRepouso(Terminal& t) {
  t.Log("AtRepouso");
  if (t.command_slot.load() == kCommandSlotBusy) {
    t.bookkeeping_retry = 0;
    t.bookkeeping.state = GravaEstrutComando;
    return;
  }
  t.command.Stop();
  t.bookkeeping.Stop();
  t.command_slot.store(kCommandSlotFree);
}

void GravaEstrutComando(Terminal& t) {
  t.Log("GravaEstrutComando");
  t.bookkeeping.state = LiberaEstruturaComandos;
}

void LiberaEstruturaComandos(Terminal& t) {
  t.Log("LiberaEstruturaComandos");
  t.command_slot.store(kCommandSlotFree);
  t.bookkeeping_retry = 0;
  t.bookkeeping.state = Aguarda;
}

void Aguarda(Terminal& t) {
  t.Log("Aguarda...");
  t.command.Stop();
  t.bookkeeping.Stop();
  t.transfer_busy = false;
}

void FinalizaComando(Terminal& t) {
  if (t.command_slot.load() != kCommandSlotBusy) return;
  t.Log("FINALIZA Comando...");
  if (t.command_origin == kOriginDatabase) {
    t.db().avisa_cpbb_novell(BuildNotice(t.end_ip(), t.tr.command_number, kNoticeKindFailed,
                                         std::string(kNoticeTextLength, '5')));
    t.pending[0] = '3';
    t.Log("status cpnb = %c", t.pending[0]);
    t.db().grava_cp_novell(t.end_ip(), std::string_view(t.pending.data(), t.pending.size()));
  }
  t.command.Stop();
  t.bookkeeping.Stop();
  t.command_slot.store(kCommandSlotFree);
}

}  // namespace vonel
