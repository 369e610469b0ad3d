// The watchdog as a process, with a stand-in server (fake_server.cc) that runs, exits,
// crashes, hangs or stops its heartbeats, and timings shortened to fractions of a second.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/service/watchdog_fixture.h"

namespace vonel::servicetest {
namespace {

using ::testing::ElementsAre;

const std::string kStarted =
    "700 Programa ServVonel Instalado # Programa Iniciado # - Versão 02.04.00 - 26/07/2007. ";
const std::string kEnded =
    "701 Programa ServVonel Encerrado # Fim do Programa # - Versão 02.04.00 - 26/07/2007.";
const std::string kRestart = "710 Reiniciando o programa....";
const std::string kKilled = "806 Janela Não recebeu mensagem do Vonel. Vai finalizar Vonel.";

std::string Ended(const std::string& code) {
  return "711 Programa encerrou. Código de saída: " + code + ".";
}

class WatchdogTest : public ::testing::Test {
 protected:
  // The fake server as the default program, and a parameter file that names none.
  void SetUp() override {
    w_.Link("Vonel", FakeServerPath());
    w_.WriteFile("Param.txt", "PORTA=1\r\n");
  }
  void TearDown() override {
    if (HasFailure()) {
      std::cout << "---- events:\n"
                << w_.ReadFile("events.log") << "---- fake.log:\n"
                << w_.ReadFile("fake.log") << "---- output:\n"
                << (w_.process_started() ? w_.process().output() : "") << std::endl;
    }
  }
  void Start(std::vector<std::string> args = {}, const std::vector<std::string>& env = {}) {
    args.insert(args.begin(), {"--start-delay-ms=200", "--monitor-ms=100", "--watchdog-ms=1000"});
    w_.Start(args, env);
  }
  bool WaitStarts(size_t n, int timeout_ms = 10000) {
    return WaitFor([&] { return w_.FakeLog("start ").size() >= n; }, timeout_ms);
  }
  // SIGTERM to the watchdog; its exit code.
  int Stop() {
    w_.process().Signal(SIGTERM);
    return w_.process().Wait(20000);
  }

  WatchdogRun w_;
};

// A server that falls silent is killed after the watchdog period and started again;
// one whose heartbeats go on is left alone.
TEST_F(WatchdogTest, SilentServerIsKilledAndStartedAgain) {
  w_.WriteFile("fake_mode", "beats 5\nbeat\n");
  Start();
  ASSERT_TRUE(WaitStarts(2));
  ASSERT_TRUE(w_.WaitEvent(710, "Reiniciando o programa....", 5000));
  EXPECT_THAT(w_.WatchdogEvents(), ElementsAre(kStarted, kKilled, Ended("80000009"), kRestart));

  // The second server beats: three watchdog periods pass without a kill.
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  EXPECT_EQ(w_.CountEvents(806), 1);
  EXPECT_EQ(w_.FakeLog("start ").size(), 2u);
  EXPECT_EQ(Stop(), 0);
}

// A server that ends is started again, whatever its end; the exit code tells which.
TEST_F(WatchdogTest, EndedServerIsRestartedWithItsExitCode) {
  w_.WriteFile("fake_mode", "exit 0\nexit 3\nabort\nbeat\n");
  Start();
  ASSERT_TRUE(WaitStarts(4));
  ASSERT_TRUE(w_.WaitEvent(710, "Reiniciando o programa....", 5000, 3));
  EXPECT_THAT(w_.WatchdogEvents(),
              ElementsAre(kStarted, Ended("00000000"), kRestart, Ended("00000003"), kRestart,
                          Ended("80000006"), kRestart));
  EXPECT_EQ(Stop(), 0);
}

// Each start gives the server its own heartbeat pipe as the last argument, and the stop
// goes through the server's own shutdown (SIGTERM), after which the watchdog ends.
TEST_F(WatchdogTest, StopEndsTheServerThenTheWatchdog) {
  Start();
  ASSERT_TRUE(WaitStarts(1));
  const std::vector<std::string> starts = w_.FakeLog("start ");
  const std::string pid = starts[0].substr(6, starts[0].find(' ', 6) - 6);
  EXPECT_EQ(starts[0], "start " + pid + " " + w_.dir() + "/Vonel 2 pipe");

  EXPECT_EQ(Stop(), 0);
  EXPECT_THAT(w_.FakeLog("fim "), ElementsAre("fim " + pid));
  EXPECT_FALSE(ProcessExists(std::stoi(pid)));
  EXPECT_THAT(w_.WatchdogEvents(), ElementsAre(kStarted, kEnded));
}

// A server that ignores the stop is killed once the stop's wait is over (702).
TEST_F(WatchdogTest, ServerThatIgnoresTheStopIsKilledAfterTheWait) {
  w_.WriteFile("fake_mode", "stubborn\n");
  Start({"--stop-wait-ms=500"});
  ASSERT_TRUE(WaitStarts(1));
  const pid_t server = w_.ServerPid();
  ASSERT_GT(server, 0);
  EXPECT_EQ(Stop(), 0);
  EXPECT_FALSE(ProcessExists(server));
  EXPECT_THAT(
      w_.WatchdogEvents(),
      ElementsAre(kStarted, "702 Programa não encerrou em 500 ms. Vai finalizar o programa.",
                  kEnded));
}

// VONEL in the parameter file names the program, as written.
TEST_F(WatchdogTest, VonelKeyNamesTheProgram) {
  w_.Link("FakeServer", FakeServerPath());
  w_.WriteFile("Param.txt", "PORTA=1\r\nVONEL=FakeServer\r\n");
  Start();
  ASSERT_TRUE(WaitStarts(1));
  EXPECT_NE(w_.FakeLog("start ")[0].find(" " + w_.dir() + "/FakeServer 2 pipe"), std::string::npos);
  EXPECT_EQ(Stop(), 0);
  EXPECT_THAT(w_.WatchdogEvents(),
              ElementsAre(kStarted, "709 Nome do Programa FakeServer.", kEnded));
}

// A program that cannot be run is reported with the reason, and tried again.
TEST_F(WatchdogTest, ProgramThatCannotRunIsReportedAndRetried) {
  w_.WriteFile("Param.txt", "VONEL=Missing\r\n");
  Start();
  const std::string failed =
      "Não conseguiu iniciar " + w_.dir() + "/Missing Erro 2 (No such file or directory).";
  ASSERT_TRUE(w_.WaitEvent(802, failed, 10000, 2));
  EXPECT_EQ(Stop(), 0);
  EXPECT_EQ(w_.WatchdogEvents().back(), kEnded);
  EXPECT_EQ(w_.CountEvents(710), 0);
}

// A stop during the start delay ends the watchdog at once, and no server starts.
TEST_F(WatchdogTest, StopDuringTheStartDelayEndsAtOnce) {
  w_.Start({"--start-delay-ms=60000"});
  ASSERT_TRUE(w_.WaitEvent(700, kStarted.substr(4), 5000));
  w_.process().Signal(SIGTERM);
  EXPECT_EQ(w_.process().Wait(5000), 0);  // not the 60 seconds
  EXPECT_THAT(w_.WatchdogEvents(), ElementsAre(kStarted, kEnded));
  EXPECT_TRUE(w_.FakeLog("start ").empty());
}

// Without parameter files the reader waits for them (5 seconds each) and reports 805; a
// stop asked during that wait is honoured: no server starts.
TEST_F(WatchdogTest, StopWhileTheParameterFilesAreAwaitedStartsNothing) {
  unlink((w_.dir() + "/Param.txt").c_str());
  Start({"--start-delay-ms=1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  w_.process().Signal(SIGTERM);
  EXPECT_EQ(w_.process().Wait(20000), 0);
  EXPECT_THAT(
      w_.WatchdogEvents(),
      ElementsAre(kStarted, "805 Janela Não conseguiu abrir " + w_.dir() + "/SSVRPAR.TXT Erro 2.",
                  kEnded));
  EXPECT_TRUE(w_.FakeLog("start ").empty());
}

// A datagram socket standing in for systemd's notification socket.
class NotifySocket {
 public:
  explicit NotifySocket(const std::string& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    timeval tv{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~NotifySocket() { close(fd_); }
  std::string Next() {
    char buf[256];
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "(nothing)";
  }

 private:
  std::string path_;
  int fd_;
};

// SIGTSTP and SIGCONT change the reported status only: the watchdog is not frozen and
// goes on watching (a server that dies while paused is restarted).
TEST_F(WatchdogTest, PauseAndContinueOnlyChangeTheStatus) {
  NotifySocket notify(w_.dir() + "/notify");
  Start({}, {"NOTIFY_SOCKET=" + w_.dir() + "/notify"});
  EXPECT_EQ(notify.Next(), "STATUS=Em execução");
  ASSERT_TRUE(WaitStarts(1));

  w_.process().Signal(SIGTSTP);
  EXPECT_EQ(notify.Next(), "STATUS=Em pausa");
  ASSERT_TRUE(w_.SignalServer(SIGKILL));
  ASSERT_TRUE(WaitStarts(2));
  EXPECT_TRUE(w_.WaitEvent(710, "Reiniciando o programa....", 5000));

  w_.process().Signal(SIGCONT);
  EXPECT_EQ(notify.Next(), "STATUS=Em execução");
  w_.process().Signal(SIGTERM);
  EXPECT_EQ(notify.Next(), "STATUS=Parando");
  EXPECT_EQ(w_.process().Wait(20000), 0);
  EXPECT_THAT(w_.WatchdogEvents(), ElementsAre(kStarted, Ended("80000009"), kRestart, kEnded));
}

}  // namespace
}  // namespace vonel::servicetest
