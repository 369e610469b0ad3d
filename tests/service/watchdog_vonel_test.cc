// The watchdog with the real server, on a scratch copy of the test database: the stop
// through the server's own shutdown, a server that outlives no watchdog, and a terminal
// served again after the server was killed and brought back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/service/watchdog_fixture.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/server_fixture.h"
#include "tools/nodar-sim/nodar_sim.h"
#include "tools/nodar-sim/passages.h"

namespace vonel::servicetest {
namespace {

const std::string kBanner = "===== Vonel V.18.14.00  =====";
const std::string kEnd = "*** Fim do Programa ***";

int Count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

std::string Hex(const std::vector<uint8_t>& b) {
  std::string out;
  char h[4];
  for (uint8_t x : b) {
    snprintf(h, sizeof h, "%02X ", x);
    out += h;
  }
  return out;
}

// The message file ends with the shutdown's last line (then CR LF and the 0x1A mark).
bool EndsNormally(const std::string& message_file) {
  const size_t at = message_file.rfind(kEnd);
  return at != std::string::npos &&
         message_file.find_first_not_of("\r\n\x1a", at + kEnd.size()) == std::string::npos;
}

class WatchdogVonelTest : public ::testing::Test {
 protected:
  // The service folder as an installation has it: the server, its Param.txt (on the
  // scratch database, a free port) and user.cfg.
  void SetUp() override {
    const auto& env = pgtest::RequirePgEnv();
    port_ = testproc::FreeTcpPort();
    w_.Link("Vonel", testproc::VonelPath());
    testproc::WriteParamFile(
        w_.dir(), {"ACESSO=" + db_.uri(), "DATABASE=VONEL", "USUARIO=" + env.main_user,
                   "CAUSU=" + env.second_user, "PORTA=" + std::to_string(port_), "TEMPOSEMAF=0"});
    testproc::WriteUserCfg(w_.dir());
  }
  void TearDown() override {
    if (HasFailure() && w_.process_started()) {
      std::cout << "---- events:\n"
                << w_.ReadFile("events.log") << "---- output:\n"
                << w_.process().output() << std::endl;
    }
  }
  void Start(std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--start-delay-ms=500", "--monitor-ms=500"});
    w_.Start(args);
  }
  bool WaitBanners(int n, int timeout_ms = 30000) {
    return WaitFor([&] { return Count(w_.process().output(), kBanner) >= n; }, timeout_ms);
  }
  // A terminal of the demo site in service; nullptr when the server does not take it.
  std::unique_ptr<sim::Terminal> Connect(int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      sim::Options o;
      o.port = port_;
      o.local = "127.0.0.11";
      auto t = std::make_unique<sim::Terminal>(o);
      std::string why;
      if (t->StartUp(5000, &why)) return t;
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "terminal not taken: " << why;
        return nullptr;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  // Ana's badge: the server consults the database and answers Y.
  std::string Consult(sim::Terminal& t) {
    EXPECT_TRUE(t.SendData(sim::BuildV("000100000001", sim::Passage::Now(), {})));
    sim::Frame f;
    if (!t.ReadData(&f, 10000)) return "(no answer)";
    return Hex(f.data);
  }

  pgtest::ScratchDb db_;
  int port_ = 0;
  WatchdogRun w_;
};

// SIGTERM to the watchdog ends the server through its normal shutdown, then the watchdog.
TEST_F(WatchdogVonelTest, StopEndsTheServerThroughItsShutdown) {
  Start();
  ASSERT_TRUE(WaitBanners(1));
  const pid_t server = w_.ServerPid();
  ASSERT_GT(server, 0);

  w_.process().Signal(SIGTERM);
  EXPECT_EQ(w_.process().Wait(30000), 0);
  EXPECT_FALSE(ProcessExists(server));
  EXPECT_TRUE(EndsNormally(testproc::MessageFileOf(w_.dir()))) << testproc::MessageFileOf(w_.dir());
  // The server's end (101) comes before the watchdog's (701), and nothing in between.
  const std::vector<Event> events = w_.Events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2].id, 101);
  EXPECT_EQ(events.back().id, 701);
  EXPECT_EQ(w_.CountEvents(711) + w_.CountEvents(702) + w_.CountEvents(806), 0);
}

// A watchdog killed outright takes its server with it, through the server's own shutdown:
// no server is left unwatched, holding the terminal port against the next watchdog.
TEST_F(WatchdogVonelTest, KilledWatchdogTakesItsServerDown) {
  // The orphaned server comes to this process, which can then read its exit code.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  Start();
  ASSERT_TRUE(WaitBanners(1));
  const pid_t server = w_.ServerPid();
  ASSERT_GT(server, 0);

  w_.process().Signal(SIGKILL);
  EXPECT_EQ(w_.process().Wait(10000), 128 + SIGKILL);
  int status = -1;
  const bool ended = WaitFor([&] { return waitpid(server, &status, WNOHANG) == server; }, 30000);
  if (!ended) {
    kill(server, SIGKILL);  // no server left behind by a failed test
    waitpid(server, &status, 0);
  }
  ASSERT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(EndsNormally(testproc::MessageFileOf(w_.dir()))) << testproc::MessageFileOf(w_.dir());
}

// The real server's heartbeats keep it alive past the watchdog period; once it hangs it
// is killed (806) and a new one starts (711, 710).
TEST_F(WatchdogVonelTest, HungServerIsKilledAndStartedAgain) {
  // Longer than the server's 10 seconds between heartbeats.
  Start({"--watchdog-ms=12000"});
  ASSERT_TRUE(WaitBanners(1));
  std::this_thread::sleep_for(std::chrono::seconds(15));
  EXPECT_EQ(w_.CountEvents(806), 0);

  ASSERT_TRUE(w_.SignalServer(SIGSTOP));
  ASSERT_TRUE(
      w_.WaitEvent(806, "Janela Não recebeu mensagem do Vonel. Vai finalizar Vonel.", 15000));
  ASSERT_TRUE(w_.WaitEvent(711, "Programa encerrou. Código de saída: 80000009.", 5000));
  ASSERT_TRUE(w_.WaitEvent(710, "Reiniciando o programa....", 5000));
  EXPECT_TRUE(WaitBanners(2));
  w_.process().Signal(SIGTERM);
  EXPECT_EQ(w_.process().Wait(30000), 0);
}

// End to end: the watchdog starts the server, a terminal is served; the server is killed
// (kill -9), comes back within the monitor period plus the start delay, and serves the
// terminal again once it has reconnected.
TEST_F(WatchdogVonelTest, TerminalIsServedAgainAfterTheServerWasKilled) {
  Start();
  ASSERT_TRUE(WaitBanners(1));
  {
    auto t = Connect(10000);
    ASSERT_TRUE(t);
    EXPECT_EQ(Consult(*t), "59 30 00 99 00 00 ");

    ASSERT_TRUE(w_.SignalServer(SIGKILL));
    const auto killed = std::chrono::steady_clock::now();
    EXPECT_TRUE(t->WaitClosed(5000));
    ASSERT_TRUE(WaitBanners(2));
    const auto back = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - killed);
    std::cout << "server back " << back.count()
              << " ms after the kill (monitor 500 ms + start delay 500 ms + its start-up)\n";
    EXPECT_TRUE(w_.WaitEvent(711, "Programa encerrou. Código de saída: 80000009.", 1000));
    EXPECT_TRUE(w_.WaitEvent(710, "Reiniciando o programa....", 1000));
  }
  auto t = Connect(10000);
  ASSERT_TRUE(t);
  EXPECT_EQ(Consult(*t), "59 30 00 99 00 00 ");
  t.reset();

  w_.process().Signal(SIGTERM);
  EXPECT_EQ(w_.process().Wait(30000), 0);
}

}  // namespace
}  // namespace vonel::servicetest
