// Child processes for tests that run the real programs: start one in a folder with
// extra environment, read what it prints, signal it, and wait for its exit code.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vonel::testproc {

// Waits until `done` holds, looking every `step_ms`; false after `timeout_ms`.
bool WaitFor(const std::function<bool()>& done, int timeout_ms = 5000, int step_ms = 20);

struct ProcessOptions {
  std::string program;
  std::vector<std::string> args;  // without the program name
  std::string cwd;                // empty: the test's own
  std::vector<std::string> env;   // extra "NAME=value" entries
  std::vector<int> inherit_fds;   // descriptors the child keeps (e.g. a heartbeat pipe)
};

class Process {
 public:
  explicit Process(const ProcessOptions& options);
  ~Process();  // kills the child if it still runs
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  // Standard output and error so far, interleaved as written.
  std::string output() const;
  // Waits until the output contains `text`; false after `timeout_ms` or when the child
  // ended without printing it.
  bool WaitForOutput(const std::string& text, int timeout_ms) const;
  void Signal(int sig) const;
  // The exit code (128 + signal when killed), or -1 when still running after timeout_ms.
  int Wait(int timeout_ms);
  bool running();

 private:
  void ReadLoop();

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int status_ = -1;
  bool reaped_ = false;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::string output_;
  bool eof_ = false;
  std::thread reader_;
};

}  // namespace vonel::testproc
