/*
 * Runs body and, when any exception escapes, logs the routine's name (and what() for std
 * exceptions), flushes the log and ends the process with _exit, skipping destructors.
 */
#include "server/log/guard.h"

#include <unistd.h>

#include <exception>

#include "server/log/operator_log.h"

namespace vonel {

void RunGuarded(const char* routine, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    LogDbError("%s", routine);
    LogLine("%s", e.what());
    FlushLog(kFlushBeforeExitMs);
    _exit(kExitUnhandled);
  } catch (...) {
    LogDbError("%s", routine);
    FlushLog(kFlushBeforeExitMs);
    _exit(kExitUnhandled);
  }
}

}  // namespace vonel
