// In-process mutexes that carry a name (for the log) and can be waited on with a time
// limit. Not recursive: a thread must not take a mutex it already holds.
#pragma once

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
  void LockNoLimit() ACQUIRE() { mu_.lock(); }
  void Unlock() RELEASE() { mu_.unlock(); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::timed_mutex mu_;
};

}  // namespace vonel
