// The terminal link as the main thread sees it: the connection table and the listening
// socket, created when the main window would come into being, and the operator's status
// lists built from the table.
//
// Reading order of the link:
//   frame_format.h, frame.h    the envelope and the resumable frame reader
//   terminal_slot.h            the connection table, its channels and counts
//   connections.h              accept, refusal, double connections, stale slots, closing
//   frame_router.h             reading frames, registration, routing data to the thread
//   send_requests.h            the terminal threads' send and close requests
//   terminal_thread.h          ConexaoNodar: admission, logon, message loop, end
//   protocol_timers.h          protocol timers and the 3-second tick
//   warm_start.h               the fatal end of a terminal's exchange
#pragma once

#include "common/param_file.h"
#include "platform/event_loop.h"

namespace vonel {

// Creates the connection table and opens the listening socket on all IPv4 addresses at
// the configured port, watched by `loop`. False when no listening socket could be opened
// (the server still runs, but no terminal can connect).
bool CreateTerminalLink(EventLoop& loop, const VonelParams& params);

// The loop and the parameters the link was created with.
EventLoop& LinkLoop();
const VonelParams& LinkParams();

// Rebuilds the operator's status lists from the connection table (menu Refresh): one line
// "<registration text>\tCONECTADO" per terminal whose thread runs, and the protocol line
// "TCP/IP\t<count> / <limit>". Returns the count.
int RefreshStatusLists();
// The number of slots whose terminal thread runs.
int CountRunningTerminals();

}  // namespace vonel
