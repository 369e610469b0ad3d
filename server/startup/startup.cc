#include "server/startup/startup.h"

#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "common/builtin_settings.h"
#include "common/credentials.h"
#include "common/param_file.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/event_sink.h"
#include "platform/heartbeat.h"
#include "server/db/context_pool.h"
#include "server/db/pending_scan.h"
#include "server/link/link_messages.h"
#include "server/link/terminal_link.h"
#include "server/link/terminal_slot.h"
#include "server/log/guard.h"
#include "server/log/message_file.h"
#include "server/log/operator_log.h"
#include "server/log/version.h"
#include "server/startup/command_line.h"
#include "server/startup/sync_objects.h"
#include "server/supervisors/causu_supervision.h"
#include "server/supervisors/process_supervision.h"
#include "server/supervisors/supervisor_threads.h"
#include "server/terminal/terminal_table.h"

namespace vonel {

namespace {

// How long the shutdown waits for the supervisor threads and the terminal threads to end.
constexpr std::chrono::seconds kSupervisorsEndWait{5};
constexpr std::chrono::seconds kTerminalsEndWait{10};

void PrintAbout() {
  char version[128];
  snprintf(version, sizeof version, kAboutVersionFormat, kVersionMajor, kVersionMinor,
           kVersionPatch, kVersionLetter, "", kAboutDate);
  printf("%s\n%s\n%s\n", kAboutTitle, kAboutProgram, version);
}

ParamLog ServerParamLog() {
  ParamLog log;
  log.line = [](const std::string& text) { LogLine("%s", text.c_str()); };
  log.event = [](int level, int32_t id, const std::string& text) {
    LogLevel(level, static_cast<uint32_t>(id), text);
  };
  return log;
}

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

// SIGTERM and SIGINT end the server the way menu Exit does; SIGHUP refreshes the status
// lists (and writes them to the log). The signals are blocked in every thread: during the start-up
// the waits ask whether one is pending, afterwards the loop reads them from a descriptor.
void BlockSignals() {
  sigset_t set = StopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a terminal that vanishes must not end the server
}

// True when SIGTERM or SIGINT arrived while the server was starting.
bool StopAsked() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1;
}

int WatchSignals(EventLoop& loop) {
  sigset_t set = StopSignals();
  int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd < 0) return -1;
  loop.Watch(fd, EPOLLIN, [fd, &loop](uint32_t) {
    signalfd_siginfo info;
    while (read(fd, &info, sizeof info) == sizeof info) {
      if (info.ssi_signo == SIGHUP) {
        OperatorRefresh();
      } else {
        loop.Quit(0);
      }
    }
  });
  return fd;
}

// A stop asked during the start-up ends it as an operator's Exit would.
int EndOnStop() {
  LogLevel(kLevelInfo, 101, "*** Fim do Programa ***");
  return 0;
}

int Run(const CommandLine& cl) {
  BlockSignals();  // before any thread exists, so that every thread inherits the mask
  SetSyslogIdent(kEventSource);
  SetConsoleEcho(cl.console_echo);
  SetFileRetryStop(StopAsked);

  // 2.
  LogLevel(kLevelInfo, 100, "*** Inicio do Programa ***");

  // 1 (continued). The descriptor named on the command line is written to only when it is
  // the watchdog's pipe: any other number could name a file or socket of this process.
  int watchdog = cl.watchdog;
  if (watchdog != 0 && !IsHeartbeatPipe(watchdog)) {
    LogLine("Descritor %d do vigilante nao e um pipe: nenhum batimento sera enviado", watchdog);
    watchdog = 0;
  }

  // 3. Parameters.
  VonelParams params;
  // The reader's result is BLOQST, or -1 without a file; its low byte, read as a signed
  // value, is the blocking-list mode, which must not be negative.
  int32_t bloqst = ReadVonelParams("", &params, ServerParamLog());
  if (StopAsked()) return EndOnStop();
  params.bloqst_mode = static_cast<int8_t>(bloqst & 0xff);
  // The reader has said why a PORTA it read cannot be listened on.
  if (params.bloqst_mode < 0 || !params.porta_valid) {
    LogLevel(kLevelError, 105, "*** ERRO em Param ***");
    return kExitParam;
  }

  // 4. Locks and per-slot start values. The context pool carries the per-context locks
  // and the logon gate's; the terminal link's table is made with the main window (14).
  PoolSettings pool_settings;
  pool_settings.contexts = params.context_count;
  pool_settings.dedicated = params.dedicated;
  pool_settings.table_size = params.table_size;
  pool_settings.logon_slots = params.nsemaf;
  pool_settings.logon_spacing_s = params.temposemaf;
  pool_settings.context_wait_ms = params.esperacontexto;
  pool_settings.target = params.acesso;
  pool_settings.connection_name = params.database;
  // Lives until the process ends: the supervisors' timers use it until then.
  static ContextPool* pool = new ContextPool(pool_settings);
  SetPool(pool);
  SetSharedDateTime("01010501010107");
  if (CreateListLoadLocks("") < kListLoadLocks) {
    LogLevel(kLevelInfo, 112, "*** FALHA CRIACAO MUTEX SEMAF carga Listas ***");
    LogLine("Falha Criando MUTEX SEMAF lista  !!!! ");
  }

  // 5. Database contexts.
  CountDbSuccess();
  if (pool->AllocateContexts() < 0) {
    LogLevel(kLevelInfo, 101, "*** Fim do Programa ***");
    return kExitContexts;
  }

  // 6.
  if (watchdog != 0) {
    char text[64];
    snprintf(text, sizeof text, "antes de postar. Valor de thread = %ld",
             static_cast<long>(watchdog));
    LogLevel(kLevelInfo, 216, text);
    PostHeartbeat(watchdog);
  }

  // 7. Credentials: the built-in passwords stand unless user.cfg gives others.
  Accounts accounts{params.usuario, DefaultPassword(), params.causu, DefaultCausuPassword()};
  if (ReadCredentialFile("user.cfg", &accounts) < 0) {
    if (StopAsked()) return EndOnStop();
    LogLevel(kLevelWarning, 118, "* ERRO Inic.Variav BD *");
  }
  pool->SetAccounts(accounts.main_user, accounts.main_password, accounts.second_user,
                    accounts.second_password);

  // 8. The three fixed sessions of the second account.
  static const char* const kFixedFailure[] = {"* ERRO Conexao Principal  sitcoletor *",
                                              "* ERRO Conexao Principal comandos e pendencias *",
                                              "* ERRO Conexao Principal digitais *"};
  for (int k = 0; k < 3; ++k) {
    if (pool->OpenSession(Account::kSecond, k) < 0) {
      LogLevel(kLevelError, 111, kFixedFailure[k]);
      return kExitFixedSession;
    }
    if (StopAsked()) return EndOnStop();
  }

  // 9.
  if (watchdog != 0) PostHeartbeat(watchdog);

  // 10. The timestamped message file.
  if (!CreateMessageFile(MessageFile::NameFor(ProcessClock().WallSeconds()))) {
    LogLevel(kLevelError, 112, "* ERRO ABERTURA ARQMENS *");
    return kExitMessageFile;
  }
  SetMessageFileLimit(static_cast<uint64_t>(params.tammens) << 20);

  // 11. The main loop stands in for the main thread's window and message queue.
  static EventLoop* loop = new EventLoop();
  SetMainLoop(loop);
  if (WatchSignals(*loop) < 0) LogLine("Erro preparando sinais de encerramento");

  // 12. Heartbeat to the watchdog every 10 seconds.
  if (watchdog != 0) {
    loop->timers().Set(kHeartbeatTimerId, kHeartbeatPeriodMs, [watchdog](uint32_t) {
      RunGuarded("TimerServVonel", [watchdog] { PostHeartbeat(watchdog); });
    });
    LogLine("Setou Timeout Servico Vonel");
  }

  // 13. The pending-work scanner starts with no published set.
  Pending().Reset();

  // 14. The "windows": the terminals, the connection table and listening socket, the
  // operator log, the banner. A server that cannot take terminals (no table, the port
  // taken) does not run deaf with its heartbeats going: it ends with an error, so that
  // whoever runs it sees it and its watchdog can try again.
  SetLinkTimings(LinkTimings{cl.link_second_ms});
  TerminalTableSettings table_settings;
  table_settings.slots = params.table_size;
  table_settings.bloqst_mode = params.bloqst_mode;
  table_settings.terminal.tempoantid = params.tempoantid;
  table_settings.terminal.pin_offset = PinOffset();
  table_settings.terminal.second_ms = cl.link_second_ms;
  table_settings.terminal.alarme = params.alarme != 0;
  table_settings.terminal.valdh = params.valdh != 0;
  table_settings.terminal.pendnova = params.pendnova != 0;
  table_settings.terminal.cargadig = params.cargadig;
  table_settings.alive = [](int nt) {
    if (MessageQueue* supervisor = ProcessosQueue()) supervisor->Post(kMsgSupervisao, 0, nt);
  };
  // Lives until the process ends: the supervisors' timers reach it until then.
  static TerminalTable* terminals = new TerminalTable(table_settings, *pool);
  terminals->Install();
  if (!CreateTerminalLink(*loop, params)) {
    if (TableSize() == 0) {
      LogLevel(kLevelError, 191, "*** ERRO sem tabela de conexoes (NNODARS 0) ***");
    } else {
      char text[96];
      snprintf(text, sizeof text, "*** ERRO abrindo a porta %d dos terminais ***", params.porta);
      LogLevel(kLevelError, 191, text);
    }
    return kExitNoTerminalPort;
  }
  OpenOperatorLog();
  LogLine("%s", kBanner);

  // 15. Supervisor threads: SupervisionaProcessos watches the terminal threads and counts
  // them, SupervisionaCausu runs the database-side periodic work.
  ProcessSupervision processes;
  processes.second_ms = cl.supervisor_second_ms;
  processes.terminals = terminals;
  processes.quit = [] { loop->Quit(0); };
  SetProcessosTimers(
      [processes](MessageQueue& queue) { StartProcessSupervision(queue, processes); });
  SetProcessosMessages(OnProcessosMessage);
  CausuSupervision causu;
  causu.second_ms = cl.supervisor_second_ms;
  causu.ipsca = params.ipsca;
  causu.cmdhora = params.cmdhora;
  causu.digauto = params.digauto;
  causu.terminals = terminals;
  SetCausuTimers([causu](MessageQueue& queue) { StartCausuSupervision(queue, causu); });
  if (!StartSupervisionaProcessos()) {
    LogLevel(kLevelInfo, 102, "Erro processo Supervisor");
    return kExitSupervisor;
  }
  if (!StartSupervisionaCausu()) {
    LogLevel(kLevelInfo, 116, "Erro processo SupervisionaCAUsu");
    return kExitSupervisor;
  }

  // 16. Main loop.
  int code = loop->Run();

  // Shutdown. The supervisors end first: their timers use the fixed sessions closed below,
  // and a session is never used by two threads at once. Then the terminal threads (each
  // closes its command and detaches from the database); one stuck in a database call is
  // left to the end of the process, as is a supervisor (with the fixed sessions).
  const bool supervisors_ended = StopSupervisors(kSupervisorsEndWait);
  if (!supervisors_ended) LogLine("Supervisores ainda ativos no encerramento");
  if (!terminals->Shutdown(kTerminalsEndWait)) {
    LogLine("Processos de nodar ainda ativos no encerramento");
  }
  CountDbSuccess();
  if (supervisors_ended) pool->DetachTerminal(kDetachFixedContexts);
  LogLevel(kLevelInfo, 101, "*** Fim do Programa ***");
  return code;
}

}  // namespace

int RunVonel(const std::vector<std::string>& args) {
  // 1. Command line.
  CommandLine cl = ParseCommandLine(args);
  if (cl.version) {
    PrintAbout();
    return 0;
  }
  // The whole life of the main thread runs under one guard: an exception that escapes
  // anything it runs is logged with the routine's name and ends the process with a
  // non-zero code, instead of an abort without a trace.
  int code = 0;
  RunGuarded("WinMain", [&] { code = Run(cl); });
  FlushLog(kFlushBeforeExitMs);
  return code;
}

}  // namespace vonel
