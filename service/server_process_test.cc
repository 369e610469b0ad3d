#include "service/server_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/heartbeat.h"
#include "tests/support/server_fixture.h"

namespace vonel::servvonel {
namespace {

using testproc::ReadFile;
using testproc::TempDir;

void WriteScript(const std::string& path, const std::string& body, mode_t mode = 0755) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), mode);
}

// Field 5 of /proc/<pid>/stat: the process group.
pid_t ProcessGroupOf(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string state;
  pid_t ppid = 0, pgrp = 0;
  rest >> state >> ppid >> pgrp;
  return pgrp;
}

TEST(ServerProcessTest, ProgramIsTakenInTheServiceFolderUnlessAbsolute) {
  EXPECT_EQ(ProgramPath("/opt/v", "Vonel"), "/opt/v/Vonel");
  EXPECT_EQ(ProgramPath("/opt/v/", "Vonel"), "/opt/v/Vonel");
  EXPECT_EQ(ProgramPath("/opt/v", "bin/Vonel"), "/opt/v/bin/Vonel");
  EXPECT_EQ(ProgramPath("/opt/v", "/usr/local/bin/Vonel"), "/usr/local/bin/Vonel");
  EXPECT_EQ(ProgramPath("", "Vonel"), "Vonel");
}

// Exit codes as the watchdog reports them; an end by a signal can be told apart from
// every exit code.
TEST(ServerProcessTest, ExitCodeOfRealEnds) {
  struct Case {
    int exit_code;  // -1: ended by `sig`
    int sig;
    uint32_t reported;
  };
  const Case cases[] = {
      {0, 0, 0x00000000},        {3, 0, 0x00000003},        {255, 0, 0x000000ff},
      {-1, SIGKILL, 0x80000009}, {-1, SIGTERM, 0x8000000f},
  };
  for (const Case& c : cases) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (c.exit_code < 0) kill(getpid(), c.sig);
      _exit(c.exit_code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(ExitCodeOf(status), c.reported) << c.exit_code << " " << c.sig;
  }
}

// The program runs in the service folder, in a process group of its own, and finds the
// write end of the heartbeat pipe named by its last argument.
TEST(ServerProcessTest, StartedProgramGetsTheHeartbeatPipeAsLastArgument) {
  TempDir dir;
  WriteScript(dir.path() + "/server",
              "{ echo \"$# $(pwd)\"; [ -p /dev/fd/$1 ] && echo pipe; } > started\n"
              "printf '\\020\\004\\000\\000' >&$1\n"
              "exec sleep 30\n");
  ServerProcess server;
  ASSERT_EQ(server.Start(ProgramPath(dir.path(), "server"), dir.path()), 0);
  ASSERT_TRUE(server.running());
  EXPECT_EQ(ProcessGroupOf(server.pid()), server.pid());

  int beats = 0;
  for (int i = 0; i < 500 && beats == 0; ++i) {
    beats = DrainHeartbeats(server.heartbeat_fd());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(beats, 1);
  EXPECT_EQ(ReadFile(dir.path() + "/started"), "1 " + dir.path() + "\npipe\n");

  int status = 0;
  EXPECT_FALSE(server.Reap(&status));
  EXPECT_EQ(server.Signal(SIGTERM), 0);
  ASSERT_TRUE(server.WaitEnd(5000, &status));
  EXPECT_EQ(ExitCodeOf(status), 0x8000000fu);
  EXPECT_FALSE(server.running());
}

// A start that cannot happen says why, and leaves nothing running.
TEST(ServerProcessTest, FailedStartGivesTheReason) {
  TempDir dir;
  WriteScript(dir.path() + "/not_executable", "exit 0\n", 0644);
  struct Case {
    std::string program;
    std::string folder;
    int error;
  };
  const Case cases[] = {
      {dir.path() + "/missing", dir.path(), ENOENT},
      {dir.path() + "/not_executable", dir.path(), EACCES},
      {"/bin/true", dir.path() + "/no_folder", ENOENT},
  };
  for (const Case& c : cases) {
    ServerProcess server;
    EXPECT_EQ(server.Start(c.program, c.folder), c.error) << c.program << " in " << c.folder;
    EXPECT_FALSE(server.running());
    EXPECT_EQ(server.heartbeat_fd(), -1);
  }
}

}  // namespace
}  // namespace vonel::servvonel
