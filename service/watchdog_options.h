// The watchdog's command line. Run as a service it takes no arguments; the timings are
// options so that tests can run in seconds, and their defaults are the service's:
//
//   ServVonel [--start-delay-ms=N] [--watchdog-ms=N] [--monitor-ms=N] [--stop-wait-ms=N]
//   ServVonel --version
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vonel::servvonel {

struct WatchdogTimings {
  int64_t start_delay_ms = 30 * 1000;  // wait before every start of the server
  int64_t watchdog_ms = 120 * 1000;    // a server silent this long is killed
  int64_t monitor_ms = 3 * 1000;       // how often the server's end is looked for
  // How long a stop waits for the server's own shutdown before killing it.
  int64_t stop_wait_ms = 30 * 1000;
};

struct WatchdogCommandLine {
  WatchdogTimings timings;
  bool version = false;
};

// Parses the arguments after the program name. Returns false, with the reason in
// *error, for an unknown argument or a value that is not a positive number of
// milliseconds.
bool ParseWatchdogCommandLine(const std::vector<std::string>& args, WatchdogCommandLine* out,
                              std::string* error);

}  // namespace vonel::servvonel
