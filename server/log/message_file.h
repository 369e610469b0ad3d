// The operator's message file: text lines ended by CR LF, and after the last line a
// single 0x1A end mark. Each append overwrites the end mark with the new lines and writes
// the mark again after them, so the file always ends with exactly one mark.
//
// One thread owns a MessageFile (the log writer's, log_writer.h); it is not thread-safe.
// Before the timestamped file is created, lines go to "MensVonel" (no extension) in the
// working directory. Files are created with mode 0600: dumps of frames are in them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
  // The same for a file that must not exist yet (a new file past the size limit); false
  // when it exists.
  bool CreateNew(const std::string& path);
  // Appends `lines`, each already ended by CR LF; up to kAttempts tries, then they are
  // given up. Returns whether they were written.
  bool Append(std::string_view lines);
  // Appends `text` and CR LF.
  bool AppendLine(std::string_view text);
  const std::string& path() const { return path_; }
  // The file's length after the last append, the end mark included (0 before any).
  uint64_t size() const { return size_; }

  // "MensVonel" followed by the local time hhmmss of `wall_seconds` and ".log".
  static std::string NameFor(long wall_seconds);

 private:
  bool Open();
  void Close();
  bool Switch(const std::string& path, int flags);

  std::string path_;
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace vonel
