/*
 * Turns the watchdog's argument list into timings and a version flag. Each argument is matched
 * against a table of option prefixes, and the text after a matching prefix is parsed as whole
 * milliseconds into the field that prefix points at. Fields not named keep whatever defaults *out
 * already holds. The first bad argument stops the parse.
 */
#include "service/watchdog_options.h"

#include <charconv>

namespace vonel::servvonel {

namespace {

// Milliseconds from 1 to one day.
bool ParseMs(const std::string& text, int64_t* out) {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // Trailing text such as "12x" leaves ptr short of end, and an empty value makes from_chars
  // report an error, so both are refused. The upper bound is 86,400,000 ms.
  if (ec != std::errc() || ptr != end || v < 1 || v > 24 * 3600 * 1000) return false;
  *out = v;
  return true;
}

}  // namespace

bool ParseWatchdogCommandLine(const std::vector<std::string>& args, WatchdogCommandLine* out,
                              std::string* error) {
  struct Option {
    const char* prefix;
    int64_t* target;
  };
  const Option options[] = {
      {"--start-delay-ms=", &out->timings.start_delay_ms},
      {"--watchdog-ms=", &out->timings.watchdog_ms},
      {"--monitor-ms=", &out->timings.monitor_ms},
      {"--stop-wait-ms=", &out->timings.stop_wait_ms},
  };
  for (const std::string& arg : args) {
    if (arg == "--version") {
      out->version = true;
      continue;
    }
    bool known = false;
    for (const Option& o : options) {
      const std::string prefix = o.prefix;
      if (arg.compare(0, prefix.size(), prefix) != 0) continue;
      known = true;
      if (!ParseMs(arg.substr(prefix.size()), o.target)) {
        *error = "valor invalido: " + arg;
        return false;
      }
    }
    if (!known) {
      *error = "argumento desconhecido: " + arg;
      return false;
    }
  }
  return true;
}

}  // namespace vonel::servvonel
