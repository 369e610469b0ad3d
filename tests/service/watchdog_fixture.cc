/*
 * Helpers and the WatchdogRun fixture: they find a process's live children by scanning /proc, run
 * a private copy of the watchdog with its events sent to events.log in its folder, parse that log,
 * and locate the single server child so it can be signalled. The event readers reread the whole
 * log on each call, so they see whatever has been written so far. ServerPid and SignalServer
 * return -1 or false until Start has run.
 */
#include "tests/service/watchdog_fixture.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vonel::servicetest {

namespace fs = std::filesystem;

std::string WatchdogPath() { return VONEL_SERVVONEL_PATH; }
std::string FakeServerPath() { return VONEL_FAKE_SERVER_PATH; }

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  while (const dirent* e = readdir(proc.get())) {
    // atoi gives 0 for non-numeric entries such as "self", so they are skipped.
    const pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    const std::string stat = testproc::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name in stat is in parentheses and may hold spaces or ')'. State and parent pid
    // are therefore read after the last ')': "42 (a b) S 7" gives S and 7.
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos) continue;
    std::istringstream rest(stat.substr(paren + 2));
    std::string state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    // Zombies are left out, so a server that has died but is not yet reaped does not count as a
    // child.
    if (ppid == parent && state != "Z") children.push_back(pid);
  }
  return children;
}

bool ProcessExists(pid_t pid) {
  const std::string stat = testproc::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  return paren != std::string::npos && stat.compare(paren + 2, 1, "Z") != 0;
}

// The copy puts the program file inside dir(), which the watchdog then uses as its service folder.
WatchdogRun::WatchdogRun() { fs::copy_file(WatchdogPath(), dir() + "/ServVonel"); }

WatchdogRun::~WatchdogRun() {
  if (process_ && process_->running()) {
    SignalServer(SIGCONT);  // a stopped server would never act on its death signal
    process_->Signal(SIGKILL);
    process_->Wait(10000);
  }
}

void WatchdogRun::Link(const std::string& name, const std::string& target) const {
  fs::create_symlink(target, dir() + "/" + name);
}

void WatchdogRun::WriteFile(const std::string& name, const std::string& content) const {
  std::ofstream(dir() + "/" + name, std::ios::binary) << content;
}

std::string WatchdogRun::ReadFile(const std::string& name) const {
  return testproc::ReadFile(dir() + "/" + name);
}

void WatchdogRun::Start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  testproc::ProcessOptions options;
  options.program = dir() + "/ServVonel";
  options.args = args;
  options.cwd = cwd_.path();
  options.env = env;
  // This entry is appended after the caller's entries, so every run logs to this folder's
  // events.log.
  options.env.push_back("VONEL_EVENT_LOG=" + dir() + "/events.log");
  process_ = std::make_unique<testproc::Process>(options);
}

std::vector<Event> WatchdogRun::Events() const {
  std::vector<Event> events;
  std::istringstream in(ReadFile("events.log"));
  for (std::string line; std::getline(in, line);) {
    Event e;
    std::istringstream fields(line);
    fields >> e.level >> e.id;
    // The text is the rest of the line after level and id, without leading blanks. Missing fields
    // keep their defaults of 0.
    std::getline(fields >> std::ws, e.text);
    events.push_back(e);
  }
  return events;
}

std::vector<std::string> WatchdogRun::WatchdogEvents() const {
  std::vector<std::string> lines;
  for (const Event& e : Events()) {
    if (e.id >= 700 && e.id < 900) lines.push_back(std::to_string(e.id) + " " + e.text);
  }
  return lines;
}

int WatchdogRun::CountEvents(int id) const {
  int n = 0;
  for (const Event& e : Events()) n += e.id == id;
  return n;
}

bool WatchdogRun::WaitEvent(int id, const std::string& text, int timeout_ms, int count) const {
  return WaitFor(
      [&] {
        int n = 0;
        for (const Event& e : Events()) n += e.id == id && e.text == text;
        return n >= count;
      },
      timeout_ms);
}

std::vector<std::string> WatchdogRun::FakeLog(const std::string& prefix) const {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile("fake.log"));
  for (std::string line; std::getline(in, line);) {
    // rfind with position 0 works as a starts-with test.
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

pid_t WatchdogRun::ServerPid() const {
  if (!process_) return -1;
  const std::vector<pid_t> children = ChildrenOf(process_->pid());
  // The result is -1 both with no child and with several, so a kill never goes to an ambiguous
  // pid.
  return children.size() == 1 ? children[0] : -1;
}

bool WatchdogRun::SignalServer(int sig) const {
  const pid_t pid = ServerPid();
  // Never kill(-1, ...): that would reach every process.
  return pid > 0 && kill(pid, sig) == 0;
}

}  // namespace vonel::servicetest
