// The server's life: start-up in its fixed order, the main loop, and the shutdown.
//
//   1  command line (watchdog descriptor)      9  heartbeat
//   2  "*** Inicio do Programa ***"           10  the timestamped message file
//   3  Param.txt; BLOQST must not be negative 11  the main loop exists
//   4  locks and per-slot start values        12  heartbeat timer (with a watchdog)
//   5  database contexts                      13  pending-work scanner reset
//   6  heartbeat                              14  connection table, listening socket, banner
//   7  user.cfg                               15  supervisor threads
//   8  the three fixed database sessions      16  main loop until SIGTERM/SIGINT (or quit)
//
// Every start-up failure logs its text; they end with exit code 0, except a server that
// cannot take terminals at all (no connection table, its port taken), which ends with
// kExitNoTerminalPort. SIGTERM or SIGINT during the start-up ends it at once.
#pragma once

#include <string>
#include <vector>

namespace vonel {

inline constexpr int kHeartbeatTimerId = 605;
inline constexpr int kHeartbeatPeriodMs = 10 * 1000;
inline constexpr int kExitNoTerminalPort = 3;

// Runs the server in the working directory; returns the process exit code.
int RunVonel(const std::vector<std::string>& args);

}  // namespace vonel
