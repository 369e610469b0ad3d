// ServVonel: the watchdog that keeps the server running (see watchdog.h). Run by systemd
// as the service ServicoOrvalis (installed by ServicoKVR), or by hand.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/event_sink.h"
#include "service/service_events.h"
#include "service/watchdog.h"
#include "service/watchdog_options.h"

namespace {

// The folder of the watchdog's own program: it holds the parameter files and the
// server. Empty (the current folder) when it cannot be found.
std::string ServiceFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::string();
  return exe.parent_path().string();
}

// Descriptors 0, 1 and 2 open (on /dev/null when they were closed), so that no pipe or
// file of the watchdog takes their place.
void OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0) continue;
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vonel::servvonel;
  WatchdogCommandLine cl;
  std::string error;
  if (!ParseWatchdogCommandLine(std::vector<std::string>(argv + 1, argv + argc), &cl, &error)) {
    std::fprintf(stderr,
                 "ServVonel: %s\nUse: ServVonel [--start-delay-ms=N] [--watchdog-ms=N] "
                 "[--monitor-ms=N] [--stop-wait-ms=N] | --version\n",
                 error.c_str());
    return 2;
  }
  if (cl.version) {
    std::printf("%s\n%s\n", kAboutTitle, kAboutText);
    return 0;
  }

  OpenStandardDescriptors();
  // An ignored SIGCHLD, inherited from whoever started the watchdog, would have the
  // kernel reap the server before its exit code can be read.
  signal(SIGCHLD, SIG_DFL);
  sigset_t set;
  WatchdogSignals(&set);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  vonel::SetSyslogIdent(kEventSource);
  Watchdog watchdog(ServiceFolder(), cl.timings);
  return watchdog.Run();
}
