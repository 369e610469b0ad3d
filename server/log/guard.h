// The guard around each thread's entry point and each periodic routine: an exception that
// escapes is logged with the routine's name as an error line, and the process ends with a
// non-zero code so that the watchdog starts it again. A half-failed server must not go on.
#pragma once

#include <functional>

namespace vonel {

inline constexpr int kExitUnhandled = 70;

void RunGuarded(const char* routine, const std::function<void()>& body);

}  // namespace vonel
