// The terminal thread's life, ConexaoNodar: the start (admission to the database, the
// logon gate, the attachment), the message loop, and the end.
//
//   1  the records reset; the thread's queue stands for its timer window
//   3  "ERRO_BCO = %d", "TENT_CONEX = %d"
//   4  admission: refused while the database fails (DbErrorCount >= 2), except one thread
//      in 101, which is let through to try it
//   5  a LogonGate slot, 6 the attachment to the home context, 7 " SID = %d"
//   8  the blocking descriptions (BLOQST), 9 event 113, the link flags
//  10  the start message to itself, the 3-second tick
//  11  the message loop (Terminal::Step)
//   E  after WM_QUIT: a command in progress is closed, E2 the resources, event 165, the
//      tick stopped, DetachTerminal
//
// A warm start (warm_start.cc) ends the thread from inside a machine instead.
#include <cstring>

#include "server/link/link_messages.h"
#include "server/terminal/action_machine.h"
#include "server/terminal/command_machine.h"
#include "server/terminal/inputs.h"
#include "server/terminal/issuing_machine.h"
#include "server/terminal/terminal.h"
#include "server/terminal/terminal_codes.h"

namespace vonel {

namespace {

// After this many refusals while the database fails, one thread is let through to try.
constexpr int32_t kAdmissionRetries = 100;
constexpr uint32_t kDbErrorLimit = 2;

}  // namespace

void Terminal::ResetRecords() {
  action.state = EstRepouso;
  action.Stop();
  command.state = EstRepousoComando;
  command.Stop();
  bookkeeping.state = AtRepouso;
  bookkeeping.Stop();
  issuing.state = RecebeComando;
  issuing.Stop();
  consulta_exchange = ExchangeState{};
  comando_exchange = ExchangeState{};
  action_notice = NoticeState{};
  command_notice = NoticeState{};
  on_found = on_not_found = on_failure = nullptr;
  consultation_active = false;
  transfer_busy = false;
  deferred_action = false;
  continuation_pending = false;
  init_pending = false;
  session_id = 0;
  event_code.store(0);
  command_slot.store(kCommandSlotFree);
  command_origin = kOriginNone;
  previous_origin = kOriginNone;
  bookkeeping_retry = 0;
  last_error = 0;
  pending.fill(0);
  last_kind = 1;
  selection_errors = 0;
  poll_alternation = false;
  held.fill(0);
  overwrite_pending = false;
  template_interrupt = false;
  template_count = 0;
  lists = PendingLists{};
  template_identifier.clear();
  CloseTransferFile();
  tr = TransactionRecord{};
  access = AccessRecord{};
  regisnovo = Regisnovo{};
  regisha = RegisHA{};
  timers_[0] = timers_[1] = TimerRecord{};
  ending_ = false;
  quit_ = false;
}

// Step 4. False when the thread is refused (it has closed its connection).
bool Terminal::Admit() {
  std::atomic<int32_t>& attempts = *services_.logon_attempts;
  if (db().ErrorCount() < kDbErrorLimit) {
    attempts.store(0);
    return true;
  }
  if (attempts.load() >= kAdmissionRetries) {
    db().ResetErrorCount();
    attempts.store(0);
    return true;
  }
  attempts.fetch_add(1);
  link().Close();
  Log("Esperando para conectar-se com a Base de Dados");
  ReleaseThreadResources();
  event_code.store(event_code::kWaitingForDatabase);
  LogTerminalEvent(kLevelWarning);
  return false;
}

// Steps 5 to 7. False when the thread could not attach (it has closed its connection).
bool Terminal::Attach() {
  const int gate = db().LogonGateAcquire();
  if (gate == 0) {
    link().Close();
    Log("Conexao nao liberada");
    ReleaseThreadResources();
    return false;
  }
  const int32_t r = db().Attach();
  if (r < 1) {
    db().LogonGateRelease(gate);
    link().Close();
    Log("Nao Conseguiu Conectar-se a Base de Dados");
    ReleaseThreadResources();
    event_code.store(event_code::kNoDatabase);
    LogTerminalEventValue(kLevelError, r);
    return false;
  }
  Log("Conectado a Base de Dados");
  Log(" SID = %d", r);
  session_id = r;
  db().LogonGateRelease(gate);
  return true;
}

bool Terminal::Begin(std::shared_ptr<MessageQueue> queue) {
  queue_ = std::move(queue);
  owner_ = std::this_thread::get_id();
  end_ip_ = link().EndIp();
  Log("Parametro recebido->Nodar  %d Arl %d", nt_, 2);
  ResetRecords();
  Log("ERRO_BCO = %d", static_cast<int>(db().ErrorCount()));
  Log("TENT_CONEX = %d", services_.logon_attempts->load());
  if (!Admit() || !Attach()) return false;
  if (blocking().on()) blocking().Load(db(), log());
  event_code.store(event_code::kAttached);
  LogTerminalEvent(kLevelInfo);
  link().SetLinkFlag(Channel::kConsulta, 1);
  link().SetLinkFlag(Channel::kComando, 1);
  queue_->Post(kMsgStart);
  link().StartTick();
  Log("Setou Timeout");
  return true;
}

void Terminal::Finish() {
  if (ending_) return;  // a warm start has done the ending
  FinalizaComando(*this);
  ReleaseThreadResources();
  event_code.store(event_code::kEnded);
  LogTerminalEvent(kLevelInfo);
  link().StopTick();
  Log("Resetou Timeout");
  Log("Vai Desconectar  i = %d ?????", nt_);
  if (online_state == '1') RecordOnlineState(*this, '0');
  db().Detach();
  session_id = 0;
}

void Terminal::Run(std::shared_ptr<MessageQueue> queue) {
  if (!Begin(std::move(queue))) return;
  Message m;
  while (!ending_ && queue_->Get(&m)) Step(m);
  Finish();
}

void Terminal::ReleaseThreadResources() {
  link().SetLinkFlag(Channel::kConsulta, 0);
  if (transfer_file >= 0) {
    Log("Fechou Arquivo");
    CloseTransferFile();
  }
  link().SetInService(false);
}

}  // namespace vonel
