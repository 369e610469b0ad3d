// The terminal link as the main thread sees it: the connection table and the listening
// socket, created when the main window comes into being.
#pragma once

#include "common/param_file.h"
#include "platform/event_loop.h"

namespace vonel {

// Creates the connection table and opens the listening socket on all IPv4 addresses at
// the configured port, watched by `loop`. False when no listening socket could be opened
// (the server still runs, as the original does, but no terminal can connect).
bool CreateTerminalLink(EventLoop& loop, const VonelParams& params);

// Rebuilds the operator's status lists from the connection table (menu Refresh).
void RefreshStatusLists();

}  // namespace vonel
