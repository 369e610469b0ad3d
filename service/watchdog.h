// ServVonel: keeps the server running. Everything happens on one thread, in one event
// loop: the start delay, the heartbeat pipe, the watchdog and monitor timers and the
// signals (read from a signalfd).
//
// The server as the watchdog sees it:
//
//   waiting  -- start delay over ------------------------------> running (or absent)
//   running  -- heartbeat 1040 on the pipe: watchdog re-armed -> running
//   running  -- no heartbeat for the watchdog period: 806, SIGKILL -> (ended)
//   running  -- ended, seen by the monitor: 711 ------------------> waiting, then 710
//   absent   -- (the start failed: 802) monitor --------------------> waiting
//   any      -- SIGTERM/SIGINT: SIGTERM to the server, wait for its end (bounded, then
//               SIGKILL and 702), 701, exit 0. No server starts after a stop was asked.
//
// SIGTSTP and SIGCONT only change the status reported to the service manager.
// Events go to the system log under kEventSource (service_events.h).
#pragma once

#include <string>

#include "platform/event_loop.h"
#include "service/server_process.h"
#include "service/service_status.h"
#include "service/watchdog_options.h"

namespace vonel::servvonel {

class Watchdog {
 public:
  // `service_dir`: the folder of the parameter files and of the default program, and
  // the server's working folder (empty: the current folder).
  Watchdog(std::string service_dir, const WatchdogTimings& timings);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Runs until a stop is asked; returns the exit code. REQUIRES: the signals of
  // WatchdogSignals() are blocked in every thread of the process.
  int Run();

 private:
  void ScheduleStart();
  void StartServer();
  void OnHeartbeat(uint32_t events);
  void OnWatchdogExpired();
  void OnMonitor();
  void OnSignals();
  void Stop();
  void FinishStop();
  void CloseHeartbeat();

  const std::string service_dir_;
  const WatchdogTimings timings_;
  EventLoop loop_;
  ServerProcess server_;
  ServiceStatus status_;
  int signal_fd_ = -1;
  bool start_pending_ = false;  // the start delay runs
  bool restart_due_ = false;    // the start comes after an end: report 710 with it
  bool stopping_ = false;
};

// The signals the watchdog reads from its signalfd.
void WatchdogSignals(sigset_t* set);

}  // namespace vonel::servvonel
