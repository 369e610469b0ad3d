// The server's command line. The watchdog names, as the last argument, the descriptor of
// the pipe on which it expects heartbeats; anything else ahead of it is an option.
#pragma once

#include <string>
#include <vector>

namespace vonel {

struct CommandLine {
  int watchdog = 0;          // heartbeat descriptor; 0 = no watchdog
  bool version = false;      // --version: print the About texts and end
  bool console_echo = true;  // --background: log lines not echoed on standard output
  // --link-second-ms=N: milliseconds in one second of the terminals' protocol timers and
  // ticks (1000; tests shorten it).
  int link_second_ms = 1000;
  // --supervisor-second-ms=N: the same for the supervisors' periodic timers.
  int supervisor_second_ms = 1000;
};

// The watchdog rule: when the whole command line (arguments joined by blanks) ends in a
// digit, the text after its last blank is read as a decimal number (leading digits only).
// A line without a blank (the program name alone) names no watchdog.
int WatchdogFromCommandLine(const std::string& line);

CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace vonel
