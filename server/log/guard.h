// The guard around each thread's entry point and each periodic routine: an exception that
// escapes is logged with the routine's name as an error line, and the process ends with a
// non-zero code so that the watchdog starts it again. A half-failed server must not go on.
// The lines logged before are written out first.
#pragma once

#include <functional>

namespace vonel {

inline constexpr int kExitUnhandled = 70;
// How long the end of the process waits for the log's writer to write what is queued.
inline constexpr int kFlushBeforeExitMs = 3000;

void RunGuarded(const char* routine, const std::function<void()>& body);

}  // namespace vonel
