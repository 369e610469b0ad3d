// The two supervisor threads. Each owns a message queue and runs its message loop until
// the server ends; their periodic work runs as timers of those queues.
//
//   SupervisionaProcessos  watches the terminal threads and keeps the operator's counts
//   SupervisionaCausu      drives the database-side periodic work
#pragma once

#include <chrono>
#include <functional>

#include "platform/message_queue.h"

namespace vonel {

// Start the threads (never joined). False when the thread cannot be created.
bool StartSupervisionaProcessos();
bool StartSupervisionaCausu();

// Main thread, at the end of the server: asks both threads to end once the routine they
// run has returned, and waits up to `wait` for them. True when both have ended (or never
// started); the fixed database sessions their timers use may then be closed.
bool StopSupervisors(std::chrono::milliseconds wait);

// The queues, valid once the thread was started; terminal threads post their alive
// message (1034) to SupervisionaProcessos.
MessageQueue* ProcessosQueue();
MessageQueue* CausuQueue();

// Work each thread runs once, on its own thread, before entering its loop (the place
// where it starts its timers). Install before starting the threads.
using TimerInstaller = std::function<void(MessageQueue&)>;
void SetProcessosTimers(TimerInstaller install);
void SetCausuTimers(TimerInstaller install);

// What SupervisionaProcessos does with each message it takes (the terminals' alive
// message). Install before starting the thread; runs on that thread.
using MessageHandler = std::function<void(const Message&)>;
void SetProcessosMessages(MessageHandler handler);

}  // namespace vonel
