#include "server/terminal/initialisation.h"
#include "server/terminal/terminal_codes.h"

#include <cstring>

#include "server/terminal/command_machine.h"
#include "server/terminal/exchange.h"
#include "server/terminal/inputs.h"

namespace vonel {

namespace {

constexpr uint8_t kInitCommand = '.';
constexpr uint8_t kInitCommandNumber = 19;
// Waits for a right answer after a wrong one.
constexpr uint8_t kInitRetries = 5;

}  // namespace

void InicTerm(Terminal& t) {
  t.Log("InicTerm");
  TransactionRecord& tr = t.tr;
  std::memset(tr.matricula, ' ', kMatriculaLength);
  tr.matricula[kMatriculaLength] = '\0';
  tr.command_number = kInitCommandNumber;
  std::memset(tr.command_notice_text, '5', kNoticeTextLength);
  tr.command_notice_text[kNoticeTextLength] = '\0';
  tr.expected_code = kInitCommand;
  tr.command_length = 1;
  tr.command[0] = kInitCommand;
  t.link().SetInService(true);
  t.init_pending = true;
  SendPayload(t, Side::kComando, kCommandSendSeconds, RecebeDadosInic);
}

void RecebeDadosInic(Terminal& t) {
  t.Log("RecebeDadosInic");
  ExpectReply(t, Side::kComando, kCommandSendSeconds, VerificaInicializacao);
}

void VerificaInicializacao(Terminal& t) {
  TransactionRecord& tr = t.tr;
  if (tr.command_length > 0 && tr.command[0] == tr.expected_code) {
    // The terminal is on line: recorded first, so that the line below marks a thread whose
    // database session has nothing in hand.
    RecordOnlineState(t, '1');
    t.Log("fim ok de inicializacao nt= %d, total nodars = %d", t.nt(), t.link().RegisteredCount());
    t.init_pending = false;
    t.command.state = EstRepousoComando;
  } else if (++tr.retry2 < kInitRetries) {
    // Counted before the test, so that the fifth wrong answer in a row is the last.
    t.command.state = RecebeDadosInic;
  } else {
    t.StopTimer(TimerKind::kComando);
    t.event_code.store(event_code::kInitialisation);
    AvisaCpbbComando(t, notice_code::kCommunication, WarmStart);
  }
}

}  // namespace vonel
