#include "platform/named_mutex.h"

#include <chrono>

namespace vonel {

bool NamedMutex::Lock(int timeout_ms) {
  if (timeout_ms < 0) {
    mu_.lock();
    return true;
  }
  if (timeout_ms == 0) return mu_.try_lock();
  return mu_.try_lock_for(std::chrono::milliseconds(timeout_ms));
}

}  // namespace vonel
