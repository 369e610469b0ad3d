// The supervisors' periodic work, seen from outside: the real server on a scratch copy of
// the reference database, a simulated terminal at a demo terminal's address.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/pg_fixture.h"
#include "tests/support/server_fixture.h"
#include "tools/nodar-sim/nodar_sim.h"
#include "tools/nodar-sim/passages.h"

namespace vonel {
namespace {

size_t Count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

bool WaitFor(const std::function<bool()>& done, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Sends a consultation for Ana Souza and returns the answer's first byte (0 for none).
uint8_t PresentBadge(sim::Terminal& t) {
  if (!t.SendData(sim::BuildV("000100000001", sim::Passage::Now(), {}))) return 0;
  sim::Frame f;
  if (!t.ReadData(&f, 5000) || f.data.empty()) return 0;
  return f.data[0];
}

// A terminal's database session is lost: the next call fails and leaves its context
// Suspect; the context supervision reopens it (the terminal still uses it) and the next
// badge is answered again, without the terminal reconnecting.
TEST(SupervisionTest, LostSessionIsReopenedByTheContextSupervision) {
  pgtest::ScratchDb db;
  // One supervisor second is 20 ms: the 60-second supervision runs every 1.2 s. The
  // terminal's tick, its sign of life to the stall watch, is shortened too.
  testproc::VonelServer server(db.uri(), {"TEMPOSEMAF=0"},
                               {"--supervisor-second-ms=20", "--link-second-ms=50"});
  ASSERT_TRUE(server.WaitForOutput("Setou Timeout Controle Conexoes", 5000));
  sim::Options o;
  o.port = server.port();
  o.local = "127.0.0.11";
  sim::Terminal t(o);
  std::string why;
  ASSERT_TRUE(t.StartUp(5000, &why)) << why;
  ASSERT_TRUE(server.WaitForOutput("fim ok de inicializacao nt= 0", 5000));
  std::smatch m;
  std::string out = server.process().output();
  ASSERT_TRUE(std::regex_search(out, m, std::regex(" SID = (\\d+)"))) << out;
  ASSERT_TRUE(pgtest::TerminateBackend(std::stoi(m[1])));

  PresentBadge(t);  // fails on the lost session, whatever it answers
  ASSERT_TRUE(WaitFor(
      [&] { return Count(server.process().output(), " Tentando se conectar ... ") >= 2; }, 10000))
      << server.process().output();
  ASSERT_TRUE(WaitFor(
      [&] {
        return db.QueryValue(
                   "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                   "current_database() AND usename = 'NODAR'") == std::string("1");
      },
      5000));
  EXPECT_EQ(PresentBadge(t), 'Y') << server.process().output();
  EXPECT_FALSE(t.closed());
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace vonel
