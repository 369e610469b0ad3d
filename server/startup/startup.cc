#include "server/startup/startup.h"

#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "common/builtin_settings.h"
#include "common/credentials.h"
#include "common/param_file.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/event_sink.h"
#include "platform/heartbeat.h"
#include "server/db/context_pool.h"
#include "server/db/pending_scan.h"
#include "server/link/protocol_timers.h"
#include "server/link/terminal_link.h"
#include "server/startup/command_line.h"
#include "server/startup/message_file.h"
#include "server/startup/operator_log.h"
#include "server/startup/sync_objects.h"
#include "server/startup/version.h"
#include "server/supervisors/context_supervision.h"
#include "server/supervisors/supervisor_threads.h"

namespace vonel {

namespace {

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

// SIGTERM and SIGINT end the server the way menu Exit does; SIGHUP refreshes the status
// lists. The signals are blocked in every thread and read from a descriptor by the loop.
int WatchSignals(EventLoop& loop) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd < 0) return -1;
  loop.Watch(fd, EPOLLIN, [fd, &loop](uint32_t) {
    signalfd_siginfo info;
    while (read(fd, &info, sizeof info) == sizeof info) {
      if (info.ssi_signo == SIGHUP) {
        RefreshStatusLists();
      } else {
        loop.Quit(0);
      }
    }
  });
  return fd;
}

void BlockSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a terminal that vanishes must not end the server
}

}  // namespace

int RunVonel(const std::vector<std::string>& args) {
  // 1. Command line.
  CommandLine cl = ParseCommandLine(args);
  if (cl.version) {
    PrintAbout();
    return 0;
  }
  BlockSignals();  // before any thread exists, so that every thread inherits the mask
  SetSyslogIdent(kEventSource);
  SetConsoleEcho(cl.console_echo);
  const int watchdog = cl.watchdog;

  // 2.
  LogLevel(kLevelInfo, 100, "*** Inicio do Programa ***");

  // 3. Parameters.
  VonelParams params;
  // The reader's result is BLOQST, or -1 without a file; its low byte, read as a signed
  // value, is the blocking-list mode, which must not be negative.
  int32_t bloqst = ReadVonelParams("", &params, ServerParamLog());
  params.bloqst_mode = static_cast<int8_t>(bloqst & 0xff);
  if (params.bloqst_mode < 0) {
    LogLevel(kLevelError, 105, "*** ERRO em Param ***");
    return 0;
  }

  // 4. Locks and per-slot start values. The context pool carries the per-context locks
  // and the logon gate's; the terminal link's table is made with the main window (14).
  PoolSettings pool_settings;
  pool_settings.contexts = params.context_count;
  pool_settings.dedicated = params.dedicated;
  pool_settings.table_size = params.table_size;
  pool_settings.logon_slots = params.nsemaf;
  pool_settings.logon_spacing_s = params.temposemaf;
  pool_settings.target = params.acesso;
  pool_settings.connection_name = params.database;
  static ContextPool* pool = new ContextPool(pool_settings);  // lives until the process ends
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
    return 0;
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
      return 0;
    }
  }

  // 9.
  if (watchdog != 0) PostHeartbeat(watchdog);

  // 10. The timestamped message file.
  if (!CreateMessageFile(MessageFile::NameFor(ProcessClock().WallSeconds()))) {
    LogLevel(kLevelError, 112, "* ERRO ABERTURA ARQMENS *");
    return 0;
  }

  // 11. The main loop stands in for the main thread's window and message queue.
  static EventLoop* loop = new EventLoop();
  SetMainLoop(loop);
  if (WatchSignals(*loop) < 0) LogLine("Erro preparando sinais de encerramento");

  // 12. Heartbeat to the watchdog every 10 seconds.
  if (watchdog != 0) {
    loop->timers().Set(kHeartbeatTimerId, kHeartbeatPeriodMs,
                       [watchdog](uint32_t) { PostHeartbeat(watchdog); });
    LogLine("Setou Timeout Servico Vonel");
  }

  // 13. The pending-work scanner starts with no published set.
  Pending().Reset();

  // 14. The "windows": connection table, listening socket, operator log, banner.
  SetLinkTimings(LinkTimings{cl.link_second_ms});
  CreateTerminalLink(*loop, params);
  OpenOperatorLog();
  LogLine("%s", kBanner);

  // 15. Supervisor threads. SupervisionaCausu heals the database contexts.
  SetCausuTimers([second_ms = cl.supervisor_second_ms](MessageQueue& queue) {
    StartTimerConBD(queue, second_ms);
  });
  if (!StartSupervisionaProcessos()) {
    LogLevel(kLevelInfo, 102, "Erro processo Supervisor");
    return 0;
  }
  if (!StartSupervisionaCausu()) {
    LogLevel(kLevelInfo, 116, "Erro processo SupervisionaCAUsu");
    return 0;
  }

  // 16. Main loop.
  int code = loop->Run();

  // Shutdown.
  CountDbSuccess();
  pool->DetachTerminal(kDetachFixedContexts);
  LogLevel(kLevelInfo, 101, "*** Fim do Programa ***");
  return code;
}

}  // namespace vonel
