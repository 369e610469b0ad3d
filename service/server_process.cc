#include "service/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace vonel::servvonel {

namespace {

// In the child between fork and exec: tells the parent why the start failed, then ends.
[[noreturn]] void FailChild(int report_fd) {
  const int error = errno;
  ssize_t n = write(report_fd, &error, sizeof error);
  (void)n;
  _exit(127);
}

}  // namespace

std::string ProgramPath(const std::string& service_dir, const std::string& name) {
  if (name.empty() || name.front() == '/' || service_dir.empty()) return name;
  return service_dir.back() == '/' ? service_dir + name : service_dir + "/" + name;
}

uint32_t ExitCodeOf(int wait_status) {
  if (WIFSIGNALED(wait_status)) return 0x80000000u | static_cast<uint32_t>(WTERMSIG(wait_status));
  return static_cast<uint32_t>(WEXITSTATUS(wait_status));
}

ServerProcess::~ServerProcess() { CloseHeartbeat(); }

void ServerProcess::CloseHeartbeat() {
  if (heartbeat_fd_ >= 0) close(heartbeat_fd_);
  heartbeat_fd_ = -1;
}

int ServerProcess::Start(const std::string& path, const std::string& dir) {
  int beat[2];
  if (pipe2(beat, O_CLOEXEC) != 0) return errno;
  int report[2];  // closed by a successful exec; carries the errno of a failed one
  if (pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    close(beat[0]);
    close(beat[1]);
    return error;
  }

  // Everything the child needs is prepared here: between fork and exec it only makes
  // system calls.
  const std::string beat_arg = std::to_string(beat[1]);
  char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(beat_arg.c_str()),
                        nullptr};
  const char* const folder = dir.empty() ? nullptr : dir.c_str();
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    close(beat[0]);
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) FailChild(report[1]);
    // The watchdog may have died before the death signal was set up.
    if (getppid() != parent) _exit(1);
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);  // the watchdog blocks the signals it reads
    if (fcntl(beat[1], F_SETFD, 0) != 0) FailChild(report[1]);
    const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_fd >= 0 && null_fd != 0) dup2(null_fd, 0);
    if (folder != nullptr && chdir(folder) != 0) FailChild(report[1]);
    execv(argv[0], argv);
    FailChild(report[1]);
  }
  const int fork_error = errno;
  close(beat[1]);
  close(report[1]);
  if (pid < 0) {
    close(beat[0]);
    close(report[0]);
    return fork_error;
  }

  int child_error = 0;
  ssize_t n;
  do {
    n = read(report[0], &child_error, sizeof child_error);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof child_error)) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    close(beat[0]);
    return child_error != 0 ? child_error : EIO;
  }

  fcntl(beat[0], F_SETFL, fcntl(beat[0], F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  heartbeat_fd_ = beat[0];
  return 0;
}

int ServerProcess::Signal(int sig) const {
  if (pid_ <= 0) return ESRCH;
  return kill(pid_, sig) == 0 ? 0 : errno;
}

bool ServerProcess::Reap(int* status) {
  if (pid_ <= 0) return false;
  int s = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &s, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  // r < 0 (ECHILD) cannot happen for our own unreaped child; treat it as ended.
  *status = r == pid_ ? s : 0;
  pid_ = -1;
  return true;
}

bool ServerProcess::WaitEnd(int64_t timeout_ms, int* status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (Reap(status)) return true;
    if (pid_ <= 0 || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace vonel::servvonel
