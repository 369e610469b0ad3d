#include "service/watchdog.h"

#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/param_file.h"
#include "platform/heartbeat.h"
#include "service/service_events.h"

namespace vonel::servvonel {

namespace {

constexpr uint32_t kStartTimer = 1;
constexpr uint32_t kWatchdogTimer = 2;
constexpr uint32_t kMonitorTimer = 3;

// Without a parameter file naming another program, the server next to the watchdog.
constexpr char kDefaultProgram[] = "Vonel";
// After the kill that follows an overlong stop, the end must come at once.
constexpr int64_t kKillWaitMs = 5000;

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

ParamLog WatchdogParamLog() {
  ParamLog log;
  // The watchdog keeps no operator log: the reader's remarks go to standard error.
  log.line = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  log.event = [](int level, int32_t id, const std::string& text) {
    ReportEvent(level, static_cast<uint32_t>(id), text);
  };
  return log;
}

// A stop asked while the loop was busy (the parameter reader may wait 10 seconds for a
// missing file) is still pending on the signalfd.
bool StopPending() {
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1;
}

}  // namespace

void WatchdogSignals(sigset_t* set) {
  sigemptyset(set);
  sigaddset(set, SIGTERM);
  sigaddset(set, SIGINT);
  sigaddset(set, SIGTSTP);
  sigaddset(set, SIGCONT);
}

Watchdog::Watchdog(std::string service_dir, const WatchdogTimings& timings)
    : service_dir_(std::move(service_dir)), timings_(timings) {}

Watchdog::~Watchdog() {
  CloseHeartbeat();
  if (signal_fd_ >= 0) close(signal_fd_);
}

int Watchdog::Run() {
  ReportEvent(kLevelInfo, 700, std::string("# Programa Iniciado # - ") + kVersionText);

  sigset_t set;
  WatchdogSignals(&set);
  signal_fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signal_fd_ < 0 || !loop_.Watch(signal_fd_, EPOLLIN, [this](uint32_t) { OnSignals(); })) {
    std::fprintf(stderr, "ServVonel: signalfd: %s\n", std::strerror(errno));
    ReportEvent(kLevelWarning, 701, std::string("# Fim do Programa # - ") + kVersionText);
    return 1;
  }
  status_.Set(ServiceState::kRunning);

  ScheduleStart();
  loop_.timers().Set(kMonitorTimer, timings_.monitor_ms, [this](uint32_t) { OnMonitor(); });
  loop_.Run();

  FinishStop();
  ReportEvent(kLevelWarning, 701, std::string("# Fim do Programa # - ") + kVersionText);
  return 0;
}

// Every start begins with the start delay. It runs on the loop, so that heartbeats,
// the monitor and a stop are taken meanwhile.
void Watchdog::ScheduleStart() {
  start_pending_ = true;
  loop_.timers().Set(kStartTimer, timings_.start_delay_ms, [this](uint32_t) { StartServer(); });
}

void Watchdog::StartServer() {
  loop_.timers().Kill(kStartTimer);
  start_pending_ = false;
  if (stopping_ || StopPending()) return;

  std::optional<std::string> name = ReadServVonelProgram(service_dir_, WatchdogParamLog());
  if (StopPending()) return;
  const std::string program = ProgramPath(service_dir_, name.value_or(kDefaultProgram));
  const int error = server_.Start(program, service_dir_);
  if (error != 0) {
    // The monitor tries again; the operator learns why the server is not there.
    ReportEvent(kLevelError, 802,
                Format("Não conseguiu iniciar %s Erro %d (%s)", program.c_str(), error,
                       std::strerror(error)));
  } else {
    loop_.Watch(server_.heartbeat_fd(), EPOLLIN, [this](uint32_t events) { OnHeartbeat(events); });
    loop_.timers().Set(kWatchdogTimer, timings_.watchdog_ms,
                       [this](uint32_t) { OnWatchdogExpired(); });
  }
  if (restart_due_) {
    restart_due_ = false;
    ReportEvent(kLevelInfo, 710, "Reiniciando o programa...");
  }
}

void Watchdog::OnHeartbeat(uint32_t events) {
  const int fd = server_.heartbeat_fd();
  if (fd < 0) return;
  if (DrainHeartbeats(fd) > 0 && !stopping_) {
    loop_.timers().Set(kWatchdogTimer, timings_.watchdog_ms,
                       [this](uint32_t) { OnWatchdogExpired(); });
  }
  // Every writer has gone (the server ended): nothing more will come.
  if (events & (EPOLLHUP | EPOLLERR)) CloseHeartbeat();
}

void Watchdog::OnWatchdogExpired() {
  loop_.timers().Kill(kWatchdogTimer);
  if (!server_.running()) return;
  ReportEvent(kLevelWarning, 806, "Não recebeu mensagem do Vonel. Vai finalizar Vonel");
  // Heartbeats still in the pipe must not re-arm the watchdog for a killed server.
  CloseHeartbeat();
  const int error = server_.Signal(SIGKILL);
  if (error != 0) ReportEvent(kLevelError, 807, Format("Erro %d  em TerminateProcess", error));
}

void Watchdog::OnMonitor() {
  if (start_pending_ || stopping_) return;
  if (!server_.running()) {
    // No server: the last start failed.
    loop_.timers().Kill(kWatchdogTimer);
    ScheduleStart();
    return;
  }
  int status = 0;
  if (!server_.Reap(&status)) return;
  CloseHeartbeat();
  ReportEvent(kLevelWarning, 711,
              Format("Programa encerrou. Código de saída: %08x", ExitCodeOf(status)));
  // (Error windows left by a crash would be closed here; there are none on Linux.)
  loop_.timers().Kill(kWatchdogTimer);
  restart_due_ = true;
  ScheduleStart();
}

void Watchdog::OnSignals() {
  signalfd_siginfo info;
  while (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    switch (info.ssi_signo) {
      case SIGTSTP:
        if (!stopping_) status_.Set(ServiceState::kPaused);
        break;
      case SIGCONT:
        if (!stopping_) status_.Set(ServiceState::kRunning);
        break;
      default:  // SIGTERM, SIGINT
        Stop();
        break;
    }
  }
}

void Watchdog::Stop() {
  if (stopping_) return;
  stopping_ = true;
  status_.Set(ServiceState::kStopping);
  loop_.timers().Kill(kStartTimer);
  loop_.timers().Kill(kWatchdogTimer);
  loop_.timers().Kill(kMonitorTimer);
  start_pending_ = false;
  // The server's normal shutdown, as by its own menu Exit.
  if (server_.running()) server_.Signal(SIGTERM);
  loop_.Quit(0);
}

// After the loop: the server is given its time to shut down, then killed. Its heartbeat
// pipe stays open meanwhile: a heartbeat written into a pipe without reader would end
// the server by SIGPIPE instead of its own shutdown.
void Watchdog::FinishStop() {
  int status = 0;
  if (server_.running() && !server_.WaitEnd(timings_.stop_wait_ms, &status)) {
    ReportEvent(kLevelWarning, 702,
                Format("Programa não encerrou em %lld ms. Vai finalizar o programa",
                       static_cast<long long>(timings_.stop_wait_ms)));
    server_.Signal(SIGKILL);
    server_.WaitEnd(kKillWaitMs, &status);
  }
  CloseHeartbeat();
}

void Watchdog::CloseHeartbeat() {
  const int fd = server_.heartbeat_fd();
  if (fd < 0) return;
  loop_.Unwatch(fd);
  server_.CloseHeartbeat();
}

}  // namespace vonel::servvonel
