// The operator's message file: text lines ended by CR LF, and after the last line a
// single 0x1A end mark. Each append overwrites the end mark with the new line and writes
// the mark again after it, so the file always ends with exactly one mark, whatever the
// number of threads that write.
//
// Thread-safe. Before the timestamped file is created, lines go to "MensVonel" (no
// extension) in the working directory.
#pragma once

#include <string>
#include <string_view>

#include "platform/mutex.h"

namespace vonel {

class MessageFile {
 public:
  static constexpr int kAttempts = 10;

  MessageFile();
  ~MessageFile();
  MessageFile(const MessageFile&) = delete;
  MessageFile& operator=(const MessageFile&) = delete;

  // Creates (or empties) `path` and sends every later line there. False on failure, in
  // which case the lines keep going to the previous file.
  bool Create(const std::string& path);
  // Appends `text` and CR LF; up to kAttempts tries, then the line is given up. Returns
  // whether it was written.
  bool Append(std::string_view text);
  std::string path() const;

  // "MensVonel" followed by the local time hhmmss of `wall_seconds` and ".log".
  static std::string NameFor(long wall_seconds);

 private:
  bool OpenLocked() REQUIRES(mu_);
  void CloseLocked() REQUIRES(mu_);

  mutable Mutex mu_;
  std::string path_ GUARDED_BY(mu_);
  int fd_ GUARDED_BY(mu_) = -1;
};

}  // namespace vonel
