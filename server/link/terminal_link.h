// The terminal link as the main thread sees it: the connection table and the listening
// socket, created when the main window would come into being, the operator's status lists
// built from the table, and what the link offers the terminal threads above it.
//
// Reading order of the link:
//   frame_format.h, frame.h    the envelope and the resumable frame reader
//   terminal_slot.h            the connection table, its channels and counts
//   connections.h              accept, refusal, double connections, stale slots, closing
//   frame_router.h             reading frames, registration, routing data to the thread
//   send_requests.h            the terminal threads' send and close requests
//   terminal_link.h            this file: creation, timings, terminal threads, ticks
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/param_file.h"
#include "platform/event_loop.h"
#include "platform/message_queue.h"

namespace vonel {

// How long one second of the link lasts: the terminals' protocol timers, their 3-second
// tick, the registration window of a new connection. 1000 ms unless a test shortens it.
struct LinkTimings {
  int64_t second_ms = 1000;
};
// Before CreateTerminalLink.
void SetLinkTimings(const LinkTimings& timings);
const LinkTimings& GetLinkTimings();

// Creates the connection table and opens the listening socket on all IPv4 addresses at
// the configured port, watched by `loop`. False when the table is empty or no listening
// socket could be opened: no terminal could ever connect.
bool CreateTerminalLink(EventLoop& loop, const VonelParams& params);

// The loop and the parameters the link was created with.
EventLoop& LinkLoop();
const VonelParams& LinkParams();

// The socket part of the connection table belongs to the main loop's thread alone: the
// routines that touch it call this first, which logs the routine and ends the process
// when it runs on any other thread.
void AssertMainThread(const char* routine);

// What starts the thread of a terminal that has registered in slot nt: the terminal
// layer's, installed before the link is created. It gets the queue the main thread posts
// the terminal's messages to; false when no thread could be created.
using TerminalStarter = std::function<bool(int nt, std::shared_ptr<MessageQueue> queue)>;
void SetTerminalStarter(TerminalStarter starter);

// Main thread: fills slot nt's thread part for a registration (thread serial number,
// terminal type, end_ip and address key, thread running) and starts the thread. False
// when it could not be started; the thread part is then as it was.
bool StartTerminalThread(int nt, uint8_t terminal_type, const std::string& end_ip);

// The terminal thread of slot nt has wholly ended: the slot may be handed out again.
void TerminalThreadEnded(int nt);

// The 3-second tick of slot nt's thread: a timer of the main loop that posts the tick
// message to `queue`. StopTick stops only the tick of thread `thread_id`, never that of a
// later thread on the same slot. Any thread.
void StartTick(int nt, uint32_t thread_id, std::weak_ptr<MessageQueue> queue);
void StopTick(int nt, uint32_t thread_id);
inline constexpr int kTickSeconds = 3;
inline constexpr uint32_t kTickBase = 2301;

// Rebuilds the operator's status lists from the connection table (menu Refresh): one line
// "<registration text>\tCONECTADO" per terminal whose thread runs, and the protocol line
// "TCP/IP\t<count> / <limit>". Returns the count.
int RefreshStatusLists();
// The number of slots whose terminal thread runs.
int CountRunningTerminals();

// Main thread, once the main loop has ended: closes every connection and the listening
// socket (a link created again, in a test, starts from nothing).
void CloseTerminalLink();

}  // namespace vonel
