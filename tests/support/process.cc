/*
 * Runs a program as a child process and gathers what it prints. The constructor forks, points the
 * child's standard output and error at one pipe and execs the program. The parent keeps the read
 * end, and a reader thread appends each chunk to output_ under mu_, waking cv_ so WaitForOutput
 * sees text as it arrives. running() reaps the child without blocking and keeps its status, which
 * Wait polls; the destructor kills a live child before joining the reader.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace vonel::testproc {

bool WaitFor(const std::function<bool()>& done, int timeout_ms, int step_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
  }
  return true;
}

Process::Process(const ProcessOptions& options) {
  int out[2];
  // Close-on-exec keeps both ends out of programs started later; dup2 below gives the child fresh
  // descriptors 1 and 2 without that flag.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    for (int fd : options.inherit_fds) fcntl(fd, F_SETFD, 0);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(127);
    for (const auto& e : options.env) putenv(const_cast<char*>(e.c_str()));
    // Signals blocked by the test program (gtest threads) must not stay blocked.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.program.c_str()));
    for (const auto& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(options.program.c_str(), argv.data());
    _exit(127);
  }
  // Unless the parent closes its write end, read never returns 0 once the child exits, and the
  // reader thread and the destructor's join would hang.
  close(out[1]);
  out_fd_ = out[0];
  reader_ = std::thread([this] { ReadLoop(); });
}

Process::~Process() {
  if (running()) {
    kill(pid_, SIGKILL);
    Wait(10000);
  }
  if (reader_.joinable()) reader_.join();
  if (out_fd_ >= 0) close(out_fd_);
}

void Process::ReadLoop() {
  char buf[4096];
  for (;;) {
    ssize_t n = read(out_fd_, buf, sizeof buf);
    if (n <= 0) break;
    std::lock_guard<std::mutex> lock(mu_);
    output_.append(buf, static_cast<size_t>(n));
    cv_.notify_all();
  }
  std::lock_guard<std::mutex> lock(mu_);
  eof_ = true;
  cv_.notify_all();
}

std::string Process::output() const {
  std::lock_guard<std::mutex> lock(mu_);
  return output_;
}

bool Process::WaitForOutput(const std::string& text, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mu_);
  // The second find turns an end of output without the text into false.
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    return output_.find(text) != std::string::npos || eof_;
  }) && output_.find(text) != std::string::npos;
}

void Process::Signal(int sig) const {
  if (pid_ > 0) kill(pid_, sig);
}

// Caches the status, since a reaped child cannot be waited for again; a child killed by SIGKILL
// gives 128 + 9 = 137.
bool Process::running() {
  if (reaped_) return false;
  int status;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    reaped_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

int Process::Wait(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

}  // namespace vonel::testproc
