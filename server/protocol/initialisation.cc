/*
 * Runs the initialisation exchange with one terminal as three steps chained through its protocol
 * record. InicTerm loads the one-byte '.' command into the transaction record and points
 * command_next at RecebeDadosInic, which points it at VerificaInicializacao, which judges the
 * answer. Each of the first two steps restarts the command timer, whose expiry calls
 * AbortaComando, and sets command.state for the command machine. init_pending stays true from
 * InicTerm until a right answer clears it.
 */
#include "server/protocol/initialisation.h"

#include <cstring>

#include "server/link/protocol_timers.h"
#include "server/link/terminal_slot.h"
#include "server/link/warm_start.h"
#include "server/protocol/command_machine.h"
#include "server/protocol/protocol_record.h"
#include "server/startup/operator_log.h"

namespace vonel {

namespace {

constexpr uint8_t kInitCommand = '.';
constexpr uint8_t kInitCommandNumber = 19;
// Waits for a right answer after a wrong one.
constexpr uint8_t kInitRetries = 5;

}  // namespace

void InicTerm(int nt) {
  LogLine("InicTerm");
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  // The matricula is filled with blanks and terminated at kMatriculaLength, so the buffer must
  // hold kMatriculaLength + 1 bytes; the notice text below follows the same rule.
  std::memset(tr.matricula, ' ', kMatriculaLength);
  tr.matricula[kMatriculaLength] = '\0';
  tr.command_number = kInitCommandNumber;
  std::memset(tr.command_notice_text, '5', kNoticeTextLength);
  tr.command_notice_text[kNoticeTextLength] = '\0';
  // The answer must begin with the same '.' code that is sent; VerificaInicializacao compares the
  // first byte of the answer with this.
  tr.expected_code = kInitCommand;
  tr.command_length = 1;
  tr.command[0] = kInitCommand;
  p.command_next = RecebeDadosInic;
  // If the exchange does not move on within kCommandSendSeconds, AbortaComando runs for this
  // terminal.
  StartTimer(nt, ComandoTimer(nt), kCommandSendSeconds, AbortaComando);
  Slot(nt).in_service.store(1);
  p.init_pending = true;
  p.command.state = PtxStringComando;
}

void RecebeDadosInic(int nt) {
  LogLine("RecebeDadosInic");
  ProtocolRecord& p = Protocol(nt);
  p.command_next = VerificaInicializacao;
  StartTimer(nt, ComandoTimer(nt), kCommandSendSeconds, AbortaComando);
  p.command.state = PrxDadosComando;
}

void VerificaInicializacao(int nt) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  // An empty answer counts as wrong, as does one whose first byte is not the expected code.
  if (tr.command_length > 0 && tr.command[0] == tr.expected_code) {
    LogLine("fim ok de inicializacao nt= %d, total nodars = %d", nt,
            Listener().connection_count.load());
    p.init_pending = false;
    p.command.state = EstRepousoComando;
  } else if (++tr.retry2 < kInitRetries) {
    // Counted before the test, so that the fifth wrong answer in a row is the last.
    p.command.state = RecebeDadosInic;
  } else {
    // Out of retries: the timer is stopped first so that AbortaComando cannot fire later, then
    // event code 0xAD is recorded and AvisaCpbbComando is called with WarmStart for this terminal.
    StopTimer(nt, ComandoTimer(nt));
    p.event_code.store(0xAD);
    AvisaCpbbComando(14, WarmStart, nt, true);
  }
}

}  // namespace vonel
