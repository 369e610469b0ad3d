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
// Every start-up failure logs its text, level and event, and ends with an exit code of
// its own (below), never 0: whoever runs the server, by hand, from a script or through the
// watchdog (whose event 711 shows the code), sees that it failed and where. SIGTERM or
// SIGINT during the start-up ends it at once with 0, as an operator's Exit does.
#pragma once

#include <string>
#include <vector>

namespace vonel {

inline constexpr int kHeartbeatTimerId = 605;
inline constexpr int kHeartbeatPeriodMs = 10 * 1000;

// Exit codes of the start-up's failures.
inline constexpr int kExitParam = 2;           // Param.txt missing, BLOQST negative, PORTA invalid
inline constexpr int kExitNoTerminalPort = 3;  // no connection table, or the port taken
inline constexpr int kExitContexts = 4;        // the database contexts not allocated
inline constexpr int kExitFixedSession = 5;    // a fixed database session not opened
inline constexpr int kExitMessageFile = 6;     // the message file not created
inline constexpr int kExitSupervisor = 7;      // a supervisor thread not started

// Runs the server in the working directory; returns the process exit code.
int RunVonel(const std::vector<std::string>& args);

}  // namespace vonel
