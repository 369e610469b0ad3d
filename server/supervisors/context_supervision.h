// The periodic healing of the database contexts: every 60 seconds, on the thread
// SupervisionaCausu, the pool's supervisor pass checks each context that a failed call
// left Suspect (COMMIT), reopens it when terminals still use it or closes it, and marks
// for reopening a closed context that terminals are attached to.
#pragma once

#include "platform/message_queue.h"

namespace vonel {

inline constexpr uint32_t kTimerConBD = 607;
inline constexpr int64_t kTimerConBDSeconds = 60;

// Starts the timer on `queue` (the thread SupervisionaCausu) and logs its line.
// `second_ms` is the length of one second (1000; tests shorten it).
void StartTimerConBD(MessageQueue& queue, int second_ms = 1000);

}  // namespace vonel
