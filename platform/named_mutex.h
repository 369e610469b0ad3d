// In-process mutexes that carry a name (for the log) and can be waited on with a time
// limit. Not recursive: a thread must not take a mutex it already holds.
//
// Built from a plain mutex, a condition variable and a flag rather than std::timed_mutex:
// a timed wait then runs on the monotonic clock through pthread_cond_clockwait, which the
// ThreadSanitizer pass sees, where std::timed_mutex's pthread_mutex_clocklock is hidden
// from it (it would take every timed lock for an unlock of a mutex never locked).
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/thread_annotations.h"

namespace vonel {

class CAPABILITY("mutex") NamedMutex {
 public:
  static constexpr int kInfinite = -1;

  explicit NamedMutex(std::string name) : name_(std::move(name)) {}
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Waits up to `timeout_ms` (kInfinite: no limit; 0: just try). True when obtained.
  bool Lock(int timeout_ms) TRY_ACQUIRE(true);
  // Waits for as long as it takes.
  void LockNoLimit() ACQUIRE() { Lock(kInfinite); }
  void Unlock() RELEASE();
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::mutex mu_;
  std::condition_variable released_;
  bool held_ = false;  // under mu_
};

}  // namespace vonel
