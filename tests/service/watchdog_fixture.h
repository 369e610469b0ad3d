// Running the real watchdog in a test: a service folder of its own holding a copy of
// ServVonel (the watchdog takes its folder from its own program file), the server it is
// to start, and what it reported.
//
//   WatchdogRun w;
//   w.Link("Vonel", FakeServerPath());              // the server it starts
//   w.Start({"--start-delay-ms=200"});
//   ASSERT_TRUE(w.WaitEvent(711, "Programa encerrou. Código de saída: 00000000."));
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/server_fixture.h"

namespace vonel::servicetest {

// The programs of this build.
std::string WatchdogPath();
std::string FakeServerPath();

struct Event {
  int level = 0;
  int id = 0;
  std::string text;
};

using testproc::WaitFor;

// The processes whose parent is `pid`.
std::vector<pid_t> ChildrenOf(pid_t pid);
bool ProcessExists(pid_t pid);

class WatchdogRun {
 public:
  WatchdogRun();
  ~WatchdogRun();  // SIGKILL to a watchdog still running (its server follows it)

  const std::string& dir() const { return dir_.path(); }
  // A symbolic link `name` in the service folder to `target`.
  void Link(const std::string& name, const std::string& target) const;
  void WriteFile(const std::string& name, const std::string& content) const;
  std::string ReadFile(const std::string& name) const;

  // Starts the watchdog (from a working folder other than the service folder) with
  // these arguments and extra environment entries; its events go to events.log.
  void Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  testproc::Process& process() { return *process_; }
  bool process_started() const { return process_ != nullptr; }

  // Events reported so far, by watchdog and server alike, in order.
  std::vector<Event> Events() const;
  // The watchdog's own events (ids 700..899), as "id text" lines.
  std::vector<std::string> WatchdogEvents() const;
  bool WaitEvent(int id, const std::string& text, int timeout_ms, int count = 1) const;
  int CountEvents(int id) const;
  // Lines of fake.log starting with `prefix`.
  std::vector<std::string> FakeLog(const std::string& prefix) const;
  // The one server the watchdog runs now, or -1.
  pid_t ServerPid() const;
  // Sends `sig` to that server; false (and nothing sent) when there is not exactly one.
  bool SignalServer(int sig) const;

 private:
  testproc::TempDir dir_;
  testproc::TempDir cwd_;
  std::unique_ptr<testproc::Process> process_;
};

}  // namespace vonel::servicetest
