// Process-wide objects created once at start-up that belong to no single module: the
// main event loop (the stand-in for the main window), the lock files "dMut0".."dMut19"
// shared with the programs that write load files, and the shared date-time text kept
// by the collector-status supervisor.
#pragma once

#include <string>

#include "platform/event_loop.h"
#include "platform/file_lock.h"

namespace vonel {

inline constexpr int kListLoadLocks = 20;

// The main thread's loop. Valid from start-up step 11 until the process ends.
EventLoop& MainLoop();
bool HasMainLoop();
void SetMainLoop(EventLoop* loop);

// Creates the lock files in `dir` (empty: the working directory) in order and stops at
// the first that cannot be created. Returns how many exist.
int CreateListLoadLocks(const std::string& dir);
// Lock n (0..19), or nullptr when it was not created.
FileLock* ListLoadLock(int n);

// The last date and time read from the database ("ddmmyyhhmmss"-style 14 characters),
// "01010501010107" until the first read.
std::string SharedDateTime();
void SetSharedDateTime(const std::string& text);

}  // namespace vonel
