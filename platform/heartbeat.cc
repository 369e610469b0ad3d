/*
 * Writes heartbeat messages without blocking and, on the watchdog side, drains and decodes them as
 * 4-byte little-endian words.
 */
#include "platform/heartbeat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vonel {

void PostHeartbeat(int fd) {
  if (fd <= 0) return;
  int flags = fcntl(fd, F_GETFL);
  // O_NONBLOCK on the file description makes write() fail at once on a full pipe.
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  unsigned char msg[4] = {kMsgHeartbeat & 0xff, (kMsgHeartbeat >> 8) & 0xff, 0, 0};
  ssize_t n = write(fd, msg, sizeof msg);
  (void)n;
}

bool IsHeartbeatPipe(int fd) {
  struct stat st;
  return fd > 0 && fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

int DrainHeartbeats(int fd) {
  int count = 0;
  unsigned char buf[256];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    // Stops at end of file or when the non-blocking read finds nothing.
    if (n <= 0) break;
    // Writes of 4 bytes to a pipe are atomic, so messages never straddle reads.
    for (ssize_t i = 0; i + 4 <= n; i += 4) {
      // Bytes 0x10 0x04 0 0 give 0x10 + 0x04 * 256 = 1040.
      uint32_t v =
          buf[i] | buf[i + 1] << 8 | buf[i + 2] << 16 | static_cast<uint32_t>(buf[i + 3]) << 24;
      if (v == kMsgHeartbeat) ++count;
    }
  }
  return count;
}

}  // namespace vonel
