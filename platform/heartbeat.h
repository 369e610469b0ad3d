// The heartbeat from the server to its watchdog. The watchdog hands the server the write
// end of a pipe and names the descriptor at the end of the command line; one heartbeat
// is one write of the 4-byte message number 1040, little endian. The write never blocks
// and its result is ignored: a full or closed pipe must not stall the server.
#pragma once

#include <cstdint>

namespace vonel {

inline constexpr uint32_t kMsgHeartbeat = 1040;

void PostHeartbeat(int fd);
// True when `fd` is open and is a pipe: only then is it taken as the watchdog's (any other
// descriptor named on the command line may be a file or socket of the process itself).
bool IsHeartbeatPipe(int fd);
// Watchdog side: reads every complete message waiting on the read end `fd` (non-blocking)
// and returns how many heartbeats (1040) were among them.
int DrainHeartbeats(int fd);

}  // namespace vonel
