#include "server/terminal/terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <thread>

#include "server/link/link_messages.h"
#include "server/log/guard.h"
#include "server/log/operator_log.h"
#include "server/terminal/action_machine.h"
#include "server/terminal/command_machine.h"
#include "server/terminal/exchange.h"
#include "server/terminal/initialisation.h"
#include "server/terminal/issuing_machine.h"

namespace vonel {

namespace {

// wparam of an action message the thread posts to itself to take up an action that
// waited ("ContinuaConsulta"): it is taken up although the consultation counts as active.
constexpr uintptr_t kResumedAction = 1;

}  // namespace

Terminal::Terminal(int nt, const TerminalServices& services) : nt_(nt), services_(services) {
  if (services_.clock == nullptr) services_.clock = &ProcessClock();
}

// ---- Timers ---------------------------------------------------------------------------------

uint32_t Terminal::TimerId(TimerKind kind) const {
  const int32_t index = kind == TimerKind::kConsulta ? nt_ : nt_ + kCommandTimerBase;
  return static_cast<uint32_t>(index) + 1;
}

void Terminal::StartTimer(TimerKind kind, int seconds, Machine& machine, StateRoutine state) {
  timers_[static_cast<int>(kind)] = TimerRecord{&machine, state};
  queue_->timers().Set(TimerId(kind), seconds * settings().second_ms,
                       [this, kind](uint32_t) { Expired(kind); });
}

void Terminal::StopTimer(TimerKind kind) {
  const uint32_t id = TimerId(kind);
  if (!queue_->timers().Kill(id)) {
    Log("Falha!!! Resetando Timer %d IdTimer %ld HandWin %ld", static_cast<int>(id) - 1,
        static_cast<long>(id), static_cast<long>(nt_));
  }
}

bool Terminal::TimerRunning(TimerKind kind) const { return queue_->timers().IsSet(TimerId(kind)); }

// The common expiry: one-shot, then the timer's state is entered on its machine, which
// runs once the thread takes the timer message.
void Terminal::Expired(TimerKind kind) {
  const TimerRecord record = timers_[static_cast<int>(kind)];
  const uint32_t id = TimerId(kind);
  Log("Ocorreu Timeout idEvent %ld Ender-> %ld Nut->%d", static_cast<long>(id),
      static_cast<long>(reinterpret_cast<intptr_t>(record.state)), nt_);
  StopTimer(kind);
  if (record.machine && record.state) record.machine->Start(record.state);
  queue_->Post(kMsgTimer);
}

bool Terminal::CloseTransferFile() {
  if (transfer_file < 0) return true;
  // The descriptor is gone whatever close() reports: it is never closed twice.
  const int fd = transfer_file;
  transfer_file = -1;
  return close(fd) == 0 || errno == EINTR;
}

// ---- Logging --------------------------------------------------------------------------------

void Terminal::Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = VFormat(format, args);
  va_end(args);
  log().Line(text);
}

void Terminal::LogDbError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  log().ErrorLinev(kEventDbError, format, args);
  va_end(args);
}

void Terminal::LogTerminalError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  log().ErrorLinev(kEventTerminalError, format, args);
  va_end(args);
}

void Terminal::LogTerminalEvent(int level) {
  log().Event(level, event_code.load(), TerminalEventText(end_ip_, nt_));
}

void Terminal::LogTerminalEventValue(int level, long number) {
  log().Event(level, event_code.load(), TerminalEventValueText(end_ip_, nt_, number));
}

// ---- Messages and the machines' rounds --------------------------------------------------------

void Terminal::Step(const Message& m) {
  // The machines and their records belong to the terminal's own thread.
  if (std::this_thread::get_id() != owner_) {
    LogDbError("Processo do nodar %d: mensagem fora da sua thread", nt_);
    FlushLog(kFlushBeforeExitMs);
    std::abort();
  }
  Handle(m);
  RunMachines();
  if (ending_) return;
  // An action that waited for the link or for the exchange before it is taken up now.
  if (deferred_action && !transfer_busy && !consultation_active) {
    Log("ContinuaConsulta");
    queue_->Post(kMsgAction, kResumedAction);
    deferred_action = false;
    consultation_active = true;
  }
  if (continuation_pending && !consultation_active) {
    queue_->Post(kMsgContinuation);
    continuation_pending = false;
  }
}

namespace {

// The thread messages that start a command: the line each logs and the start it enters.
struct CommandStart {
  uint32_t message;
  const char* text;  // formatted with the address and the slot number
  StateRoutine start;
};
constexpr CommandStart kCommandStarts[] = {
    {kMsgCommandRequest, "Mensagem comando Term %s - %d", EstInicioComando},
    {kMsgDateTimePush, "Comando DATAHORA Term %s - %d", EstInicioComandoDataHora},
    {kMsgPendingOnline, "Comando PENDENCIA ONLINE Term %s - %d", EstInicioComandoListas},
    {kMsgPendingOffline, "Comando PENDENCIA OFFLINE Term %s - %d", EstInicioComandoListas},
    {kMsgCleanupList, "Comando LIMPEZA Term %s - %d", EstInicioComandoListas},
    {kMsgAutoTemplates, "Comando DIGITAIS AUTOMATICO Term %s - %d", CargaDigitaisAutomatica},
};

}  // namespace

void Terminal::StartCommand(uint32_t message) {
  for (const CommandStart& c : kCommandStarts) {
    if (c.message != message) continue;
    Log(c.text, end_ip_.c_str(), nt_);
    command.Start(c.start);
    bookkeeping.state = AtRepouso;
    return;
  }
}

void Terminal::Handle(const Message& m) {
  const char* ip = end_ip_.c_str();
  switch (m.id) {
    case kMsgStart:
      Log("Recebeu mensagem inic %s - %d", ip, nt_);
      if (!link().InService()) command.Start(InicTerm);
      break;
    case kMsgAction:
      Log("Mensagem consulta Term %s - %d", ip, nt_);
      // One action at a time: an action that comes while the link carries a command, or
      // while another action's exchange is not finished, waits its turn (its frame stays
      // queued) instead of overwriting the request in hand.
      if (transfer_busy || (consultation_active && m.wparam != kResumedAction)) {
        Log("Sobrepos");
        deferred_action = true;
      } else {
        action.Start(EstInicioAcao);
        consultation_active = true;
      }
      break;
    case kMsgCommandRequest:
    case kMsgDateTimePush:
    case kMsgPendingOnline:
    case kMsgPendingOffline:
    case kMsgCleanupList:
    case kMsgAutoTemplates:
      StartCommand(m.id);
      break;
    case kMsgConsultaData:
      Log("Mensagem dados nodar %s = %d", ip, nt_);
      if (!consulta_exchange.expecting) {
        std::vector<uint8_t> stray;
        if (link().TakeFrame(Channel::kConsulta, &stray)) {
          Log("Resposta descartada: nenhuma consulta a espera (%c, %zu bytes), nt = %d",
              stray.empty() ? '?' : static_cast<char>(stray[0]), stray.size(), nt_);
        }
        break;
      }
      action.Start(DadoRec);
      break;
    case kMsgTick:
      if (!link().StillConnected()) queue_->PostQuit();
      issuing.running.store(true);
      while (issuing.Running() && !ending_) issuing.state(*this);
      break;
    case kMsgSupervisao:
      Log("Mensagem WM_SUPERVISAO");
      break;
    case kMsgCommandAnswer:
      Log("Mensagem resposta comando %s - %d", ip, nt_);
      if (!comando_exchange.expecting) {
        // A machine at rest does not take an answer it is not waiting for: re-running the
        // last continuation would record a command that was never sent.
        std::vector<uint8_t> stray;
        if (link().TakeFrame(Channel::kComando, &stray)) {
          Log("Resposta de comando descartada: nenhum comando a espera (%c, %zu bytes), nt = %d",
              stray.empty() ? '?' : static_cast<char>(stray[0]), stray.size(), nt_);
        }
        break;
      }
      command.Start(WaitRxComando);
      break;
    case kMsgContinuation:
      Log("Mensagem continuacao comando nodar %d", nt_);
      command.running.store(true);
      break;
    default:  // kMsgTimer: a timer entered a state; the machines run below
      break;
  }
}

void Terminal::RunMachines() {
  while (!ending_ && (command.Running() || action.Running() || bookkeeping.Running())) {
    if (action.Running()) {
      action.state(*this);
      if (ending_) return;
    }
    if (command.Running()) {
      if (consultation_active) {
        command.Stop();
        continuation_pending = true;
      } else {
        command.state(*this);
        if (ending_) return;
      }
    }
    if (bookkeeping.Running()) {
      bookkeeping.state(*this);
      if (ending_) return;
    }
  }
}

int Terminal::Pump() {
  int taken = 0;
  Message m;
  while (!ending_ && !quit_) {
    const MessageQueue::GetResult r = queue_->GetFor(&m, 0);
    if (r == MessageQueue::GetResult::kTimeout) break;
    if (r == MessageQueue::GetResult::kQuit) {
      quit_ = true;
      break;
    }
    ++taken;
    Step(m);
  }
  return taken;
}

}  // namespace vonel
