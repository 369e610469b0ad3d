/*
 * Turns the arguments into a CommandLine. Options are matched from the second argument on, while
 * every argument, the program name included, is joined by blanks into one line. The watchdog
 * descriptor is read from that line as its trailing number.
 */
#include "server/startup/command_line.h"

#include <cctype>
#include <cstdlib>

namespace vonel {

int WatchdogFromCommandLine(const std::string& line) {
  if (line.empty() || !isdigit(static_cast<unsigned char>(line.back()))) return 0;
  size_t blank = line.rfind(' ');
  if (blank == std::string::npos) return 0;
  long value = 0;
  // Reads only the leading digits after the last blank, so "12x3" gives 12. A value above
  // 0x7fffffff gives 0.
  for (size_t i = blank + 1; i < line.size() && isdigit(static_cast<unsigned char>(line[i])); ++i) {
    value = value * 10 + (line[i] - '0');
    if (value > 0x7fffffff) return 0;
  }
  return static_cast<int>(value);
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  std::string line;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) line += ' ';
    line += args[i];
    if (i == 0) continue;
    if (args[i] == "--version") cl.version = true;
    if (args[i] == "--background") cl.console_echo = false;
    if (args[i].rfind("--link-second-ms=", 0) == 0) {
      // The prefix is 17 characters long: "--link-second-ms=50" gives 50, while zero, a negative
      // value or non-numeric text keeps 1000.
      int ms = std::atoi(args[i].c_str() + 17);
      if (ms > 0) cl.link_second_ms = ms;
    }
    if (args[i].rfind("--supervisor-second-ms=", 0) == 0) {
      int ms = std::atoi(args[i].c_str() + 23);
      if (ms > 0) cl.supervisor_second_ms = ms;
    }
  }
  cl.watchdog = WatchdogFromCommandLine(line);
  return cl;
}

}  // namespace vonel
