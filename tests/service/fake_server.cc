// A stand-in for the server, for the watchdog's process tests: it behaves as a server
// that runs, exits, crashes, hangs or stops its heartbeats.
//
// Its k-th start (counted by the "start" lines of fake.log in its working folder) takes
// line k of the file fake_mode there (the last line once they run out; "beat" without the
// file):
//   beat        a heartbeat every 100 ms until SIGTERM, then exit 0
//   beats N     N heartbeats, 100 ms apart, then silent until SIGTERM
//   silent      no heartbeat at all
//   exit N      one heartbeat, then exit with code N
//   abort       one heartbeat, then abort()
//   stubborn    like beat, but SIGTERM is ignored
// It appends to fake.log "start <pid> <argv[0]> <argc> <pipe|nopipe>" when it starts and
// "fim <pid>" when it ends on SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/heartbeat.h"

namespace {

volatile sig_atomic_t terminated = 0;

void OnTerm(int) { terminated = 1; }

void Log(const std::string& line) { std::ofstream("fake.log", std::ios::app) << line << "\n"; }

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

int StartsSoFar() {
  int n = 0;
  for (const auto& l : Lines("fake.log")) n += l.rfind("start ", 0) == 0;
  return n;
}

void Sleep100ms() { usleep(100 * 1000); }

}  // namespace

int main(int argc, char** argv) {
  const int fd = argc > 1 ? std::atoi(argv[argc - 1]) : -1;
  struct stat st;
  const bool pipe = fd > 0 && fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);

  const std::vector<std::string> modes = Lines("fake_mode");
  const int k = StartsSoFar();
  std::string mode = modes.empty() ? "beat" : modes[std::min<size_t>(k, modes.size() - 1)];
  std::istringstream words(mode);
  std::string what;
  int n = 0;
  words >> what >> n;

  struct sigaction sa {};
  sa.sa_handler = what == "stubborn" ? SIG_IGN : OnTerm;
  sigaction(SIGTERM, &sa, nullptr);

  const std::string pid = std::to_string(getpid());
  Log("start " + pid + " " + argv[0] + " " + std::to_string(argc) + (pipe ? " pipe" : " nopipe"));

  if (what == "exit" || what == "abort") {
    vonel::PostHeartbeat(fd);
    if (what == "abort") abort();
    return n;
  }
  int beats = 0;
  while (!terminated) {
    const bool beating = what == "beat" || what == "stubborn" || (what == "beats" && beats < n);
    if (beating) {
      vonel::PostHeartbeat(fd);
      ++beats;
    }
    Sleep100ms();
  }
  Log("fim " + pid);
  return 0;
}
