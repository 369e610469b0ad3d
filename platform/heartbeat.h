// The heartbeat from the server to its watchdog. The watchdog hands the server the write
// end of a pipe and names the descriptor at the end of the command line; one heartbeat
// is one write of the 4-byte message number 1040, little endian. The write never blocks
// and its result is ignored: a full or closed pipe must not stall the server.
#pragma once

#include <cstdint>

namespace vonel {

inline constexpr uint32_t kMsgHeartbeat = 1040;

void PostHeartbeat(int fd);
// Watchdog side: reads every complete message waiting on the read end `fd` (non-blocking)
// and returns how many heartbeats (1040) were among them.
int DrainHeartbeats(int fd);

}  // namespace vonel
