// Faults with the real server, database, watchdog and simulated terminals, each under a
// load of on-line passages with a badge of their own, so that losses and duplicates can
// be counted: every passage acknowledged with Z is in the passage table exactly once, and
// none is there twice. Service comes back by itself: through the watchdog where the
// server ends (killed, or at the database-error threshold), without it below the
// threshold.
//
// The database is stopped only in a cluster of the test's own (throwaway_cluster.h); on
// the shared cluster a test ends only its own database's sessions. A failed test prints the
// events; with VONEL_FAULT_OUTPUT=<file> it also writes the server's console lines there.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "tests/faults/passage_load.h"
#include "tests/faults/throwaway_cluster.h"
#include "tests/service/watchdog_fixture.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/server_fixture.h"
#include "tools/nodar-sim/nodar_sim.h"
#include "tools/nodar-sim/passages.h"

namespace vonel::faulttest {
namespace {

using servicetest::WaitFor;
using servicetest::WatchdogRun;

const std::string kBanner = "===== Vonel V.18.14.00  =====";

int Count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

// The server's database as a test sees it: its ACESSO, superuser SQL on it.
struct Database {
  std::string uri;
  std::function<void(const std::string&)> exec;
  QueryFunction query;
};

Database OnScratch(const pgtest::ScratchDb& db) {
  const std::string admin = pgtest::RequirePgEnv().admin + " dbname=" + db.name();
  return {db.uri(), [&db](const std::string& sql) { db.Exec(sql); },
          [admin](const std::string& sql) { return QueryRows(admin, sql); }};
}

Database OnCluster(const ThrowawayCluster& pg) {
  return {pg.uri(), [&pg](const std::string& sql) { pg.Exec(sql); },
          [&pg](const std::string& sql) { return pg.Query(sql); }};
}

// The server run by the watchdog, as an installation runs it, in a service folder with
// its Param.txt and user.cfg. The program the watchdog starts is a small script that
// starts the server with `args` (the supervisors' shortened second).
class Service {
 public:
  Service(const Database& db, int port, const std::vector<std::string>& params,
          const std::vector<std::string>& args) {
    const auto& env = pgtest::RequirePgEnv();
    std::vector<std::string> lines = {"ACESSO=" + db.uri, "DATABASE=VONEL",
                                      "USUARIO=" + env.main_user, "CAUSU=" + env.second_user,
                                      "PORTA=" + std::to_string(port)};
    lines.insert(lines.end(), params.begin(), params.end());
    testproc::WriteParamFile(w_.dir(), lines);
    testproc::WriteUserCfg(w_.dir());
    std::string script = "#!/bin/sh\nexec " + testproc::VonelPath();
    for (const std::string& a : args) script += " " + a;
    script += " \"$@\"\n";
    w_.WriteFile("Vonel", script);
    chmod((w_.dir() + "/Vonel").c_str(), 0755);
    w_.Start({"--start-delay-ms=500", "--monitor-ms=500"});
  }
  ~Service() {
    if (w_.process_started() && w_.process().running()) {
      w_.process().Signal(SIGTERM);
      w_.process().Wait(30000);
    }
  }

  WatchdogRun& watchdog() { return w_; }
  std::string output() { return w_.process().output(); }
  // Waits until the server has started `n` times in all (its banner).
  bool WaitStarts(int n, int timeout_ms) {
    return WaitFor([&] { return Count(output(), kBanner) >= n; }, timeout_ms);
  }
  int Starts() { return Count(output(), kBanner); }
  // Events of the server and the watchdog whose text holds `text`.
  int CountEvents(int id, const std::string& text) {
    int n = 0;
    for (const servicetest::Event& e : w_.Events()) {
      n += e.id == id && e.text.find(text) != std::string::npos;
    }
    return n;
  }
  void PrintOnFailure() {
    std::cout << "---- events:\n" << w_.ReadFile("events.log") << std::endl;
    if (getenv("VONEL_FAULT_OUTPUT")) std::ofstream(getenv("VONEL_FAULT_OUTPUT")) << output();
  }

 private:
  WatchdogRun w_;
};

void ExpectNothingLostOrTwice(const Database& db, const PassageLoad& load) {
  const PassageCheck check = CheckPassages(db.query, load.AckedBadges());
  std::cout << load.presented() << " passages presented, " << load.acked() << " acknowledged, "
            << load.failed() << " not acknowledged; " << check.Describe() << "\n";
  EXPECT_TRUE(check.lost.empty()) << check.Describe();
  EXPECT_TRUE(check.duplicated.empty()) << check.Describe();
  EXPECT_GE(check.stored, load.acked());
}

class FaultTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (HasFailure() && service_) service_->PrintOnFailure();
  }
  std::unique_ptr<Service> service_;
};

// The server is killed outright (SIGKILL) while terminals present badges: the watchdog
// notices its end and starts it again, the terminals reconnect and are served, and no
// passage acknowledged before the kill is lost or stored twice.
TEST_F(FaultTest, ServerKilledUnderLoadIsStartedAgainByTheWatchdog) {
  pgtest::ScratchDb scratch;
  const Database db = OnScratch(scratch);
  const Site site = PrepareSite(db.exec, 4);
  const int port = testproc::FreeTcpPort();
  service_ = std::make_unique<Service>(
      db, port, std::vector<std::string>{"NSEMAF=20", "TEMPOSEMAF=0"}, std::vector<std::string>{});
  ASSERT_TRUE(service_->WaitStarts(1, 30000));

  PassageLoad load({.port = port, .terminals = site.terminals});
  load.Start();
  ASSERT_TRUE(load.WaitAcked(40, 60000)) << load.acked();
  ASSERT_TRUE(service_->watchdog().SignalServer(SIGKILL));
  const int before = load.acked();
  ASSERT_TRUE(service_->WaitStarts(2, 30000));
  EXPECT_TRUE(load.WaitAcked(before + 40, 60000)) << load.acked();
  load.Stop();

  EXPECT_EQ(service_->CountEvents(711, "Programa encerrou. Código de saída: 80000009"), 1);
  EXPECT_GE(service_->CountEvents(710, "Reiniciando o programa"), 1);
  ExpectNothingLostOrTwice(db, load);
}

// Every session of the server on its database is ended by the database
// (pg_terminate_backend) while terminals present badges through one shared context. The
// consecutive failures stay below the threshold (the failed context is not lent again
// until it is repaired, and each fixed session's user reopens it): the scanner reopens
// its session ("USUARIO CAUSU VOLTOU CONEXAO"), the collector status and the context
// supervision theirs, and the terminals are served again, all without the server ending.
TEST_F(FaultTest, SessionsEndedByTheDatabaseAreReopenedWithoutARestart) {
  pgtest::ScratchDb scratch;
  const Database db = OnScratch(scratch);
  const Site site = PrepareSite(db.exec, 3);
  const int port = testproc::FreeTcpPort();
  // One supervisor second is 50 ms: the context supervision runs every 3 s.
  service_ = std::make_unique<Service>(
      db, port, std::vector<std::string>{"NSEMAF=20", "TEMPOSEMAF=0", "NCONBD=1"},
      std::vector<std::string>{"--supervisor-second-ms=50"});
  ASSERT_TRUE(service_->WaitStarts(1, 30000));

  PassageLoad load({.port = port, .terminals = site.terminals});
  load.Start();
  ASSERT_TRUE(load.WaitAcked(30, 60000)) << load.acked();
  const std::string at = db.query("SELECT clock_timestamp()::timestamp(0)").at(0);
  const std::vector<std::string> ended = db.query(
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
      "current_database() AND pid <> pg_backend_pid() AND usename IN ('NODAR', 'CAUSU')");
  EXPECT_EQ(ended.size(), 4u);  // the three fixed sessions and the shared context
  const int before = load.acked();
  EXPECT_TRUE(load.WaitAcked(before + 30, 60000)) << load.acked();
  EXPECT_TRUE(WaitFor(
      [&] { return service_->CountEvents(209, "USUARIO CAUSU VOLTOU CONEXAO") >= 1; }, 10000));
  // The collector status, every 3 s here, records the server itself again.
  EXPECT_TRUE(WaitFor(
      [&] {
        return !db.query("SELECT 1 FROM coletor_status WHERE tipo = '2' AND dt_chegada > '" + at +
                         "'")
                    .empty();
      },
      15000));
  load.Stop();

  EXPECT_EQ(service_->Starts(), 1);
  EXPECT_EQ(service_->watchdog().CountEvents(711), 0);
  EXPECT_TRUE(WaitFor(
      [&] {
        return db.query(
                     "SELECT 1 FROM pg_stat_activity WHERE datname = current_database() "
                     "AND usename = 'CAUSU'")
                   .size() >= 2;
      },
      10000));
  ExpectNothingLostOrTwice(db, load);
}

// Peers send random frames (bytes of no shape, headers of any length and type, data frames
// with real action letters and random contents, registrations) and reconnect whenever the
// server closes them, while an honest terminal presents badges on one connection: it is
// answered every time and never warm-started. Its latencies are printed, not asserted.
TEST_F(FaultTest, PeersSendingRandomFramesDoNotHoldUpAnHonestTerminal) {
  pgtest::ScratchDb scratch;
  const Database db = OnScratch(scratch);
  const Site site = PrepareSite(db.exec, 1);
  testproc::VonelServer server(db.uri, {"NSEMAF=20", "TEMPOSEMAF=0"});

  std::atomic<bool> stop{false};
  std::atomic<long> frames{0};
  std::vector<std::thread> peers;
  for (int k = 1; k <= 3; ++k) {
    peers.emplace_back([&, k] {
      std::mt19937 random(static_cast<uint32_t>(1000 + k));
      const auto byte = [&] { return static_cast<uint8_t>(random() & 0xFF); };
      const auto bytes = [&](size_t n) {
        std::vector<uint8_t> b(n);
        for (uint8_t& x : b) x = byte();
        return b;
      };
      sim::Options o;
      o.port = server.port();
      o.local = "127.0.4." + std::to_string(k);
      while (!stop.load()) {
        sim::Terminal peer(o);
        if (!peer.Connect()) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          continue;
        }
        if (random() % 2 == 0) peer.Register();  // then its frames reach a terminal thread
        for (int i = 0; i < 200 && !stop.load() && !peer.closed(); ++i) {
          static const char kActions[] = "VWIOKEFL78GHTy?.&mn{c";
          bool sent = true;
          switch (random() % 4) {
            case 0:
              sent = peer.SendRaw(bytes(1 + random() % 200));
              break;
            case 1:
              sent = peer.SendFrame(byte(), bytes(random() % 300));
              break;
            case 2: {
              std::vector<uint8_t> data = bytes(random() % 120);
              data.insert(data.begin(), static_cast<uint8_t>(kActions[random() % 21]));
              sent = peer.SendFrame(7, data);
              break;
            }
            default: {
              std::vector<uint8_t> header = {0xCC, 0, byte(), byte(), byte(), 0};
              sent = peer.SendRaw(header);
              break;
            }
          }
          if (!sent) break;
          frames.fetch_add(1);
          sim::Frame f;
          peer.ReadFrame(&f, 1);  // whatever the server says, taken and dropped
        }
      }
    });
  }

  sim::Options o;
  o.port = server.port();
  o.local = site.terminals[0];
  sim::Terminal honest(o);
  std::string why;
  ASSERT_TRUE(honest.StartUp(10000, &why)) << why;
  std::vector<std::string> acked;
  std::vector<uint32_t> latencies;
  for (int i = 1; i <= 150; ++i) {
    const std::string badge = Badge(i);
    const sim::Passage when = sim::Passage::Now();
    sim::Frame f;
    const auto v_at = std::chrono::steady_clock::now();
    ASSERT_TRUE(honest.SendData(sim::BuildV(badge, when, {})));
    ASSERT_TRUE(honest.ReadData(&f, 10000)) << "no Y for passage " << i;
    ASSERT_EQ(f.data.at(0), 'Y');
    const auto y_at = std::chrono::steady_clock::now();
    ASSERT_TRUE(honest.SendData(
        sim::BuildW(sim::TerminalDecision(sim::DecodeAnswer(f.data, '0')), 0, false, when, 0)));
    ASSERT_TRUE(honest.ReadData(&f, 10000)) << "no Z for passage " << i;
    ASSERT_EQ(f.data.at(0), 'Z');
    const auto z_at = std::chrono::steady_clock::now();
    acked.push_back(badge);
    for (auto d : {y_at - v_at, z_at - y_at}) {
      latencies.push_back(
          static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count()));
    }
  }
  stop.store(true);
  for (std::thread& t : peers) t.join();

  std::cout << "honest terminal beside " << frames.load() << " random frames: V->Y and W->Z "
            << DescribeLatencies(latencies) << "\n";
  EXPECT_FALSE(honest.closed());  // never warm-started
  EXPECT_TRUE(server.process().running());
  const PassageCheck check = CheckPassages(db.query, acked);
  EXPECT_TRUE(check.lost.empty()) << check.Describe();
  EXPECT_TRUE(check.duplicated.empty()) << check.Describe();
  EXPECT_EQ(check.stored, 150);
  EXPECT_EQ(server.Stop(), 0);
}

// The database is stopped and started again (a cluster of the test's own) while terminals
// are connected through one shared context. No call is counted against the threshold
// while it is out but the scanner's one reopening attempt, and the scanner's next reopens
// its session once it is back; then the terminals present badges again: the one failure
// on the shared context's lost session is repaired by the context supervision, and
// passages are served again, all without the server ending. (With the supervisors' own
// periods: their first collector and supervision passes come after the outage.)
TEST_F(FaultTest, DatabaseRestartedBelowTheThresholdIsRecoveredWithoutARestart) {
  ThrowawayCluster pg;
  const Database db = OnCluster(pg);
  const Site site = PrepareSite(db.exec, 3);
  const int port = testproc::FreeTcpPort();
  service_ = std::make_unique<Service>(
      db, port, std::vector<std::string>{"NSEMAF=20", "TEMPOSEMAF=0", "NCONBD=1"},
      std::vector<std::string>{});
  ASSERT_TRUE(service_->WaitStarts(1, 30000));

  PassageLoad load({.port = port, .terminals = site.terminals});
  load.Start();
  ASSERT_TRUE(load.WaitAcked(20, 60000)) << load.acked();
  load.Pause();
  pg.Stop();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  pg.Start();
  ASSERT_TRUE(WaitFor(
      [&] { return service_->CountEvents(209, "USUARIO CAUSU VOLTOU CONEXAO") >= 1; }, 30000));
  const int before = load.acked();
  load.Resume();
  EXPECT_TRUE(load.WaitAcked(before + 20, 120000)) << load.acked();
  load.Stop();

  // The shared context's lost session failed once, and was opened again by the context
  // supervision, not by a terminal that reconnected.
  EXPECT_GE(Count(service_->output(), " >>> PROBLEMAS NA VERIF DE CONEXAO user  : 1"), 1);
  EXPECT_EQ(service_->Starts(), 1);
  EXPECT_EQ(service_->watchdog().CountEvents(711), 0);
  ExpectNothingLostOrTwice(db, load);
}

// The database is stopped while terminals present badges and stays out for several
// seconds: the failures reach the threshold and every call then fails at once. A terminal
// that presents a badge now is answered with the refusal once its consultation's retries
// are spent (not left without an answer); TimerSupervisao ends the server and the
// watchdog starts it again, its start-ups failing with a non-zero code while the database
// is out. Once the database is back the server starts, the terminals reconnect and are
// served, and nothing acknowledged is lost or stored twice.
TEST_F(FaultTest, DatabaseStoppedUnderLoadEndsTheServerAndTheWatchdogBringsItBack) {
  ThrowawayCluster pg;
  const Database db = OnCluster(pg);
  const Site site = PrepareSite(db.exec, 5);
  const int port = testproc::FreeTcpPort();
  service_ = std::make_unique<Service>(
      db, port, std::vector<std::string>{"NSEMAF=20", "TEMPOSEMAF=0"}, std::vector<std::string>{});
  ASSERT_TRUE(service_->WaitStarts(1, 30000));

  sim::Options o;
  o.port = port;
  o.local = site.terminals.back();
  sim::Terminal probe(o);
  std::string why;
  ASSERT_TRUE(probe.StartUp(10000, &why)) << why;
  PassageLoad load(
      {.port = port,
       .terminals = std::vector<std::string>(site.terminals.begin(), site.terminals.end() - 1)});
  load.Start();
  ASSERT_TRUE(load.WaitAcked(30, 60000)) << load.acked();
  pg.Stop();
  const int before = load.acked();

  // A badge presented while the database is out (the server ends only at TimerSupervisao's
  // next look, within 20 seconds).
  ASSERT_TRUE(probe.SendData(sim::BuildV(Badge(site.people), sim::Passage::Now(), {})));
  sim::Frame f;
  ASSERT_TRUE(probe.ReadData(&f, 10000)) << "no answer during the outage";
  EXPECT_EQ(sim::DecodeAnswer(f.data, '0').flags1 & 0x03, 3) << "not the refusal";

  ASSERT_TRUE(WaitFor([&] { return service_->watchdog().CountEvents(711) >= 1; }, 40000));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  pg.Start();
  EXPECT_TRUE(load.WaitAcked(before + 30, 120000)) << load.acked();
  load.Stop();

  std::cout << "server started " << service_->Starts() << " times; "
            << service_->watchdog().CountEvents(711) << " ends seen by the watchdog\n";
  EXPECT_GE(service_->Starts(), 2);
  // Ended by TimerSupervisao (as the operator's Exit ends it), then start-ups that failed
  // at their first database session while the database was out.
  EXPECT_GE(service_->CountEvents(711, "Programa encerrou. Código de saída: 00000000"), 1);
  EXPECT_GE(service_->CountEvents(711, "Programa encerrou. Código de saída: 00000005"), 1);
  ExpectNothingLostOrTwice(db, load);
}

}  // namespace
}  // namespace vonel::faulttest
