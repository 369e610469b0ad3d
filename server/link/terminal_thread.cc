/*
 * Runs one thread per terminal. CreateTerminalThread fills the slot's thread part and starts a
 * detached thread in ConexaoNodar, which runs RunTerminal under RunGuarded and then frees the slot
 * for reuse. RunTerminal admits and attaches the thread, opens its channels, posts itself the
 * start message and enters MessageLoop, where HandleMessage starts one machine per message and
 * RunMachines drives the action, command and bookkeeping machines until none runs. The record's
 * flags ending, transfer_busy, deferred_action, consultation_active and continuation_pending carry
 * held-back work between messages.
 */
#include "server/link/terminal_thread.h"

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>

#include "server/db/context_pool.h"
#include "server/link/blocking_info.h"
#include "server/link/link_messages.h"
#include "server/link/protocol_timers.h"
#include "server/link/send_requests.h"
#include "server/link/terminal_slot.h"
#include "server/protocol/action_machine.h"
#include "server/protocol/command_machine.h"
#include "server/protocol/initialisation.h"
#include "server/protocol/issuing_machine.h"
#include "server/protocol/protocol_record.h"
#include "server/startup/guard.h"
#include "server/startup/operator_log.h"

namespace vonel {

namespace {

// Pre-incremented for each thread created, so a stored thread_id starts at 1 and differs from the
// default 0.
std::atomic<uint32_t> thread_serial{0};

// After this many refusals while the database fails, one thread is let through to try.
constexpr int32_t kAdmissionRetries = 100;

// Step 4. False when the thread is refused (it has closed its connection).
bool Admit(int nt) {
  if (!DbFailingFast()) {
    LogonAttempts.store(0);
    return true;
  }
  // With the counter at 99 a thread is refused and the counter becomes 100; the next thread sees
  // 100, is let through to try and resets it to 0.
  if (LogonAttempts.load() >= kAdmissionRetries) {
    CountDbSuccess();
    LogonAttempts.store(0);
    return true;
  }
  LogonAttempts.fetch_add(1);
  // A refused thread asks the main thread to close its connection before it releases its flags and
  // reports event 160.
  RequestEncerra(nt);
  LogLine("Esperando para conectar-se com a Base de Dados");
  ReleaseThreadResources(nt);
  Protocol(nt).event_code.store(160);
  LogTerminalEvent(nt, kLevelWarning);
  return false;
}

// Steps 5 to 7. False when the thread could not attach (it has closed its connection).
bool Attach(int nt) {
  ProtocolRecord& p = Protocol(nt);
  int gate = Pool().LogonGateAcquire();
  // Zero means no gate was granted; a granted gate is released on both paths after the attach, so
  // it covers only the attach call.
  if (gate == 0) {
    RequestEncerra(nt);
    LogLine("Conexao nao liberada");
    ReleaseThreadResources(nt);
    return false;
  }
  int32_t r = Pool().AttachTerminal(nt);
  // A result below 1 is a failure, reported with event 164 and the value; otherwise it is the
  // session id kept in the record.
  if (r < 1) {
    Pool().LogonGateRelease(gate);
    RequestEncerra(nt);
    LogLine("Nao Conseguiu Conectar-se a Base de Dados");
    ReleaseThreadResources(nt);
    p.event_code.store(164);
    LogTerminalEventValue(nt, kLevelError, r);
    return false;
  }
  LogLine("Conectado a Base de Dados");
  LogLine(" SID = %d", r);
  p.session_id = r;
  Pool().LogonGateRelease(gate);
  return true;
}

void HandleMessage(int nt, const Message& m) {
  TerminalSlot& s = Slot(nt);
  ProtocolRecord& p = Protocol(nt);
  const std::string ip = s.EndIp();
  switch (m.id) {
    case kMsgStart:
      LogLine("Recebeu mensagem inic %s - %d", ip.c_str(), nt);
      // The start message starts the initialisation command only while the terminal is not yet in
      // service.
      if (s.in_service.load() == 0) p.command.Start(InicTerm);
      break;
    case kMsgAction:
      LogLine("Mensagem consulta Term %s - %d", ip.c_str(), nt);
      // While a transfer is busy the action is only marked; MessageLoop reposts kMsgAction once
      // transfer_busy clears.
      if (p.transfer_busy) {
        LogLine("Sobrepos");
        p.deferred_action = true;
      } else {
        s.consulta.CopyIncomingFrom(s.acao);
        p.action.Start(EstInicioAcao);
        p.consultation_active = true;
      }
      break;
    case kMsgCommandRequest:
      LogLine("Mensagem comando Term %s - %d", ip.c_str(), nt);
      p.command.Start(EstInicioComando);
      p.bookkeeping.state = AtRepouso;
      break;
    case kMsgConsultaData:
      LogLine("Mensagem dados nodar %s = %d", ip.c_str(), nt);
      p.action.Start(DadoRec);
      break;
    case kMsgTick:
      // A tick asks the loop to quit once the socket is no longer connected or the thread no
      // longer marked running, yet still runs the issuing machine this once.
      if (s.state.load() != kSockConnected || s.thread_running.load() != 1) {
        s.own_queue->PostQuit();
      }
      p.issuing.running.store(true);
      while (p.issuing.Running() && !p.ending) p.issuing.state(nt);
      break;
    case kMsgSupervisao:
      LogLine("Mensagem WM_SUPERVISAO");
      break;
    case kMsgCommandAnswer:
      LogLine("Mensagem resposta comando %s - %d", ip.c_str(), nt);
      p.command.Start(WaitRxComando);
      break;
    case kMsgContinuation:
      LogLine("Mensagem continuacao comando nodar %d", nt);
      // Sets running without a Start, so no new start state is chosen for the command that
      // RunMachines held back.
      p.command.running.store(true);
      break;
    case kMsgDateTimePush:
      LogLine("Comando DATAHORA Term %s - %d", ip.c_str(), nt);
      p.command.Start(EstInicioComandoDataHora);
      p.bookkeeping.state = AtRepouso;
      break;
    case kMsgPendingOnline:
      LogLine("Comando PENDENCIA ONLINE Term %s - %d", ip.c_str(), nt);
      p.command.Start(EstInicioComandoListas);
      p.bookkeeping.state = AtRepouso;
      break;
    case kMsgPendingOffline:
      LogLine("Comando PENDENCIA OFFLINE Term %s - %d", ip.c_str(), nt);
      p.command.Start(EstInicioComandoListas);
      p.bookkeeping.state = AtRepouso;
      break;
    case kMsgCleanupList:
      LogLine("Comando LIMPEZA Term %s - %d", ip.c_str(), nt);
      p.command.Start(EstInicioComandoListas);
      p.bookkeeping.state = AtRepouso;
      break;
    case kMsgAutoTemplates:
      LogLine("Comando DIGITAIS AUTOMATICO Term %s - %d", ip.c_str(), nt);
      p.command.Start(CargaDigitaisAutomatica);
      p.bookkeeping.state = AtRepouso;
      break;
    default:  // kMsgTimer: a timer routine ran; the machines run below
      break;
  }
}

void MessageLoop(int nt) {
  TerminalSlot& s = Slot(nt);
  ProtocolRecord& p = Protocol(nt);
  Message m;
  while (!p.ending && s.own_queue->Get(&m)) {
    if (p.ending) break;  // a timer routine ended the thread
    HandleMessage(nt, m);
    RunMachines(nt);
    if (p.ending) break;
    // Reposts a held action once no transfer is busy; consultation_active is set at once so a
    // command arriving before the action runs is held back as well.
    if (p.deferred_action && !p.transfer_busy) {
      LogLine("ContinuaConsulta");
      s.own_queue->Post(kMsgAction);
      p.deferred_action = false;
      p.consultation_active = true;
    }
    // A command that RunMachines stopped for a consultation is resumed only after that
    // consultation is no longer active.
    if (p.continuation_pending && !p.consultation_active) {
      s.own_queue->Post(kMsgContinuation);
      p.continuation_pending = false;
    }
  }
}

void RunTerminal(int nt, int arl, const std::shared_ptr<MessageQueue>& queue) {
  TerminalSlot& s = Slot(nt);
  ProtocolRecord& p = Protocol(nt);
  s.own_queue = queue;
  LogLine("Parametro recebido->Nodar  %d Arl %d", nt, arl);
  s.loop_flag.store(0);
  ResetProtocolState(nt);
  LogLine("ERRO_BCO = %d", static_cast<int>(DbErrorCount.load()));
  LogLine("TENT_CONEX = %d", LogonAttempts.load());
  if (!Admit(nt) || !Attach(nt)) return;
  if (BlockingListMode() != 0) LoadBlockingInfo(nt);
  p.event_code.store(113);
  LogTerminalEvent(nt, kLevelInfo);
  s.consulta.link.store(1);
  s.comando.link.store(1);
  queue->Post(kMsgStart);
  StartTick(nt);
  std::string ip = s.EndIp();
  std::strncpy(s.text_copy, ip.c_str(), sizeof s.text_copy - 1);
  s.loop_flag.store(1);

  MessageLoop(nt);
  if (p.ending) return;  // a warm start has done the ending

  FinalizaComando(nt);
  ReleaseThreadResources(nt);
  p.event_code.store(165);
  LogTerminalEvent(nt, kLevelInfo);
  StopTick(nt);
  LogLine("Vai Desconectar  i = %d ?????", nt);
  Pool().DetachTerminal(nt);
  p.session_id = 0;
}

}  // namespace

bool CreateTerminalThread(int nt, uint8_t terminal_type, const std::string& end_ip) {
  TerminalSlot& s = Slot(nt);
  auto queue = std::make_shared<MessageQueue>();
  s.socket_index.store(nt);
  s.thread_queue = queue;
  s.thread_id = ++thread_serial;
  s.terminal_type.store(terminal_type);
  s.SetAddress(end_ip);
  s.thread_running.store(1);
  // Set before the thread starts, so AllocateSlot cannot hand the slot out even if the new thread
  // ends at once; cleared again when creation throws.
  s.thread_alive.store(true);
  try {
    std::thread thread(ConexaoNodar, nt, 2, queue);
    s.thread_handle = static_cast<long>(thread.native_handle());
    // Detached: nothing joins the thread; its handle is kept only as a number.
    thread.detach();
  } catch (const std::system_error&) {
    LogLine("Falha criando o processo do terminal, indice %d", nt);
    s.thread_alive.store(false);
    return false;
  }
  return true;
}

void ConexaoNodar(int nt, int arl, std::shared_ptr<MessageQueue> queue) {
  // RunGuarded ends the process on an escaping exception, so the lines below run only after
  // RunTerminal returns.
  RunGuarded("ConexaoNodar", [&] { RunTerminal(nt, arl, queue); });
  // Last: the slot may now be handed to a new connection.
  Slot(nt).own_queue.reset();
  // Cleared after own_queue is reset, so a new connection given this slot cannot have its queue
  // reset by this ending thread.
  Slot(nt).thread_alive.store(false);
  LogLine("Processo do nodar %d encerrado", nt);
}

void ReleaseThreadResources(int nt) {
  TerminalSlot& s = Slot(nt);
  s.loop_flag.store(0);
  s.consulta.link.store(0);
  s.in_service.store(0);
}

void RunMachines(int nt) {
  ProtocolRecord& p = Protocol(nt);
  // A warm start inside the action or command machine sets ending, hence the checks right after
  // those calls; a command found running during a consultation is stopped and marked
  // continuation_pending instead of being run.
  while (!p.ending && (p.command.Running() || p.action.Running() || p.bookkeeping.Running())) {
    if (p.action.Running()) {
      p.action.state(nt);
      if (p.ending) return;
    }
    if (p.command.Running()) {
      if (p.consultation_active) {
        p.command.Stop();
        p.continuation_pending = true;
      } else {
        p.command.state(nt);
        if (p.ending) return;
      }
    }
    if (p.bookkeeping.Running()) p.bookkeeping.state(nt);
  }
}

}  // namespace vonel
