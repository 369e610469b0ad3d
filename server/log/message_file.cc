#include "server/log/message_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace vonel {

MessageFile::MessageFile() : path_("MensVonel") {}

MessageFile::~MessageFile() { CloseLocked(); }

std::string MessageFile::NameFor(long wall_seconds) {
  time_t t = wall_seconds;
  struct tm tm;
  localtime_r(&t, &tm);
  char name[32];
  snprintf(name, sizeof name, "MensVonel%02d%02d%02d.log", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return name;
}

bool MessageFile::Create(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  MutexLock lock(&mu_);
  CloseLocked();
  path_ = path;
  fd_ = fd;
  return true;
}

std::string MessageFile::path() const {
  MutexLock lock(&mu_);
  return path_;
}

bool MessageFile::OpenLocked() {
  if (fd_ >= 0) return true;
  fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  return fd_ >= 0;
}

void MessageFile::CloseLocked() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool MessageFile::Append(std::string_view text) {
  std::string record(text);
  record += "\r\n";
  record += '\x1a';
  MutexLock lock(&mu_);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!OpenLocked()) continue;
    struct stat st;
    if (fstat(fd_, &st) != 0) {
      CloseLocked();
      continue;
    }
    // The last byte (normally the end mark) is overwritten by the new line.
    off_t pos = st.st_size > 0 ? st.st_size - 1 : 0;
    size_t done = 0;
    while (done < record.size()) {
      ssize_t n = pwrite(fd_, record.data() + done, record.size() - done, pos + done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (done == record.size()) return true;
    CloseLocked();  // reopen on the next attempt
  }
  return false;
}

}  // namespace vonel
