/*
 * Implements MessageFile on POSIX file descriptors. Create and CreateNew both go through Switch,
 * which opens the new path before closing the old one, so a failure leaves the current file in
 * use. Append writes the text plus one 0x1A starting at the file's last byte, and reopens path_
 * through Open for up to kAttempts tries.
 */
#include "server/log/message_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace vonel {

namespace {

constexpr mode_t kFileMode = 0600;

}  // namespace

MessageFile::MessageFile() : path_("MensVonel") {}

MessageFile::~MessageFile() { Close(); }

std::string MessageFile::NameFor(long wall_seconds) {
  time_t t = wall_seconds;
  struct tm tm;
  localtime_r(&t, &tm);
  char name[32];
  // Only hour, minute and second are used, so the same name recurs every day.
  snprintf(name, sizeof name, "MensVonel%02d%02d%02d.log", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return name;
}

bool MessageFile::Switch(const std::string& path, int flags) {
  // The old descriptor is closed only after the new open succeeds.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | flags, kFileMode);
  if (fd < 0) return false;
  Close();
  path_ = path;
  fd_ = fd;
  size_ = 0;
  return true;
}

bool MessageFile::Create(const std::string& path) { return Switch(path, O_TRUNC); }

bool MessageFile::CreateNew(const std::string& path) { return Switch(path, O_EXCL); }

bool MessageFile::Open() {
  if (fd_ >= 0) return true;
  fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
  return fd_ >= 0;
}

void MessageFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool MessageFile::AppendLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return Append(line);
}

bool MessageFile::Append(std::string_view lines) {
  std::string record(lines);
  record += '\x1a';
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // A failed reopen uses up one of the attempts.
    if (!Open()) continue;
    // The file's own length, not a remembered one: whatever happened to it meanwhile, the
    // last byte (normally the end mark) is overwritten by the new lines.
    struct stat st;
    if (fstat(fd_, &st) != 0) {
      Close();
      continue;
    }
    // An empty file is written from 0. A file "a\r\n\x1a" of size 4 is written from 3, over its
    // mark.
    const off_t pos = st.st_size > 0 ? st.st_size - 1 : 0;
    size_t done = 0;
    while (done < record.size()) {
      ssize_t n =
          pwrite(fd_, record.data() + done, record.size() - done, pos + static_cast<off_t>(done));
      // An error, or a write of nothing, abandons this attempt; the descriptor is closed and
      // reopened for the next one.
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (done == record.size()) {
      size_ = static_cast<uint64_t>(pos) + record.size();
      return true;
    }
    Close();  // reopen on the next attempt
  }
  return false;
}

}  // namespace vonel
