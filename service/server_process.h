// The server as the watchdog's child process.
//
// Start() runs the program in the service folder with the write end of a new pipe as its
// last argument: the server writes its heartbeats there, the watchdog reads them from
// heartbeat_fd(). The child is told to end with its watchdog (PR_SET_PDEATHSIG with
// SIGTERM, so that it still shuts down cleanly) and runs in a process group of its own,
// so that signals typed at the watchdog's terminal (Ctrl+C, Ctrl+Z) reach the watchdog
// only, which then acts on the server itself. A program that cannot be run is reported
// by Start() with the reason, instead of as a child that ends at once.
//
// Used by one thread only (the watchdog's loop); not thread-safe.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace vonel::servvonel {

// The program the watchdog runs for the name from the parameter file: a name given
// with an absolute path stays as it is; any other is taken in the service folder (the
// child's working folder). An empty folder leaves the name relative to the current one.
std::string ProgramPath(const std::string& service_dir, const std::string& name);

// The code reported for a wait status: the exit code of a process that ended by itself,
// or 0x80000000 plus the signal number for one ended by a signal (80000009 for SIGKILL),
// which no exit code can be.
uint32_t ExitCodeOf(int wait_status);

class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess();  // closes the pipe; a running child is left to its death signal
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts `path` in folder `dir` (empty: the current one). Returns 0, or the errno of
  // what failed (the pipe, the fork, the folder or the program itself), in which case
  // nothing runs. REQUIRES: !running() and the previous heartbeat pipe closed.
  int Start(const std::string& path, const std::string& dir);

  // A child was started and has not been reaped yet.
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // The read end of the heartbeat pipe (non-blocking), or -1.
  int heartbeat_fd() const { return heartbeat_fd_; }
  void CloseHeartbeat();

  // Sends `sig` to the child. Returns 0 or the errno.
  int Signal(int sig) const;
  // Reaps the child when it has ended: true and its wait status in *status; false while
  // it runs (or when there is none). The heartbeat pipe stays open until closed.
  bool Reap(int* status);
  // Like Reap, waiting up to `timeout_ms` for the end.
  bool WaitEnd(int64_t timeout_ms, int* status);

 private:
  pid_t pid_ = -1;
  int heartbeat_fd_ = -1;
};

}  // namespace vonel::servvonel
