// A lock shared with other processes: flock() on a lock file. Programs that write load
// files into the server's folder take the same lock file. The kernel releases the lock
// of a process that dies, so a crashed holder never blocks the server.
#pragma once

#include <string>

namespace vonel {

class FileLock {
 public:
  static constexpr int kInfinite = -1;

  explicit FileLock(std::string path) : path_(std::move(path)) {}
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Creates (if needed) and opens the lock file. False when it cannot be opened.
  bool Open();
  // Waits up to `timeout_ms` for the exclusive lock (kInfinite: no limit; 0: just try).
  bool Lock(int timeout_ms);
  void Unlock();
  const std::string& path() const { return path_; }
  bool is_open() const { return fd_ >= 0; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace vonel
