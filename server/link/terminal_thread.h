// The terminal thread: one per registered terminal, started by the main thread when the
// terminal registers. ConexaoNodar
//
//   1  takes its slot (the queue of its messages and timers stands for its timer window)
//   2  resets the protocol record
//   4  is admitted to the database (refused while the database fails, except 1 in 101)
//   5  takes a LogonGate slot, 6 attaches to its home database context
//   8  reads the blocking descriptions (BLOQST), 9 reports event 113, opens its channels
//  10  posts itself the start message and starts its 3-second tick
//  11  runs its message loop: each message sets up a machine, then the machines run
//      (action, then command unless a consultation is active, then bookkeeping) until
//      none is running; a held-back action or command is resumed afterwards
//   E  after WM_QUIT: finishes a command in progress, releases what it holds, reports
//      event 165, stops its tick and detaches from the database
//
// A warm start (warm_start.h) ends the thread from inside a machine instead. The main
// thread never waits for a terminal thread: it posts WM_QUIT and forgets it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/message_queue.h"

namespace vonel {

// Main thread: fills slot nt's thread part (thread serial number, terminal type, end_ip,
// address key, thread running) and starts the thread. False when it cannot be created.
bool CreateTerminalThread(int nt, uint8_t terminal_type, const std::string& end_ip);

// The thread's start routine; `arl` is the number 2 the thread is created with.
void ConexaoNodar(int nt, int arl, std::shared_ptr<MessageQueue> queue);

// E2: clears the loop flag and the consultation channel's link flag, and the in-service
// flag. Terminal thread.
void ReleaseThreadResources(int nt);

// One round of machines after a message, until none is running (or the thread ends).
// Terminal thread; exposed for tests of the machines.
void RunMachines(int nt);

}  // namespace vonel
