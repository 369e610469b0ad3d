/*
 * Lock waits on released_ until held_ is false or the timeout passes, then sets held_; Unlock
 * clears held_ and wakes one waiter.
 */
#include "platform/named_mutex.h"

#include <chrono>

namespace vonel {

bool NamedMutex::Lock(int timeout_ms) {
  std::unique_lock<std::mutex> lock(mu_);
  const auto free = [this] { return !held_; };
  if (timeout_ms < 0) {
    released_.wait(lock, free);
  } else if (!released_.wait_for(lock, std::chrono::milliseconds(timeout_ms), free)) {
    return false;
  }
  held_ = true;
  return true;
}

void NamedMutex::Unlock() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    held_ = false;
  }
  released_.notify_one();
}

}  // namespace vonel
