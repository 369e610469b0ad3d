/*
 * Opens a lock file and takes an exclusive flock() on it, blocking without limit or polling until
 * a deadline.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace vonel {

FileLock::~FileLock() {
  // Closing the descriptor also drops a flock() still held through it.
  if (fd_ >= 0) close(fd_);
}

bool FileLock::Open() {
  if (fd_ >= 0) return true;
  fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
  return fd_ >= 0;
}

bool FileLock::Lock(int timeout_ms) {
  if (fd_ < 0) return false;
  if (timeout_ms < 0) {
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) return false;
    }
    return true;
  }
  // A timeout of 0 puts the deadline at now: one non-blocking try, then false. Otherwise retries
  // every 2 ms.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void FileLock::Unlock() {
  if (fd_ >= 0) flock(fd_, LOCK_UN);
}

}  // namespace vonel
