// The supervisors' periodic work, seen from outside: the real server on a scratch copy of
// the reference database, simulated terminals at demo terminals' addresses, and the
// periods shortened through --supervisor-second-ms (and the terminals' ticks, their sign
// of life, through --link-second-ms).
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pg_fixture.h"
#include "tests/support/server_fixture.h"
#include "tools/nodar-sim/nodar_sim.h"
#include "tools/nodar-sim/passages.h"

namespace vonel {
namespace {

using Clock = std::chrono::steady_clock;

size_t Count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

using testproc::WaitFor;

int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

sim::Options At(const testproc::VonelServer& server, const std::string& local) {
  sim::Options o;
  o.port = server.port();
  o.local = local;
  return o;
}

// Sends a consultation for Ana Souza and returns the answer's first byte (0 for none).
uint8_t PresentBadge(sim::Terminal& t) {
  if (!t.SendData(sim::BuildV("000100000001", sim::Passage::Now(), {}))) return 0;
  sim::Frame f;
  if (!t.ReadData(&f, 5000) || f.data.empty()) return 0;
  return f.data[0];
}

// A superuser session of the scratch database of its own, kept open (to hold a lock).
pgtest::PgConn AdminSession(const pgtest::ScratchDb& db) {
  return pgtest::Connect(pgtest::RequirePgEnv().admin + " dbname=" + db.name());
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
  sim::Terminal t(At(server, "127.0.0.11"));
  std::string why;
  ASSERT_TRUE(t.StartUp(5000, &why)) << why;
  ASSERT_TRUE(server.WaitForOutput("fim ok de inicializacao nt= 0", 5000));
  std::smatch m;
  std::string out = server.process().output();
  ASSERT_TRUE(std::regex_search(out, m, std::regex(" SID = (\\d+)"))) << out;
  ASSERT_TRUE(pgtest::TerminateBackend(std::stoi(m[1])));

  // Fails on the lost session: the consultation, its retries spent, is answered with the
  // refusal, and the terminal reports its decision on it as it always does.
  if (PresentBadge(t) == 'Y') {
    ASSERT_TRUE(t.SendData(sim::BuildW(5, 0, false, sim::Passage::Now(), 0)));
    sim::Frame z;
    t.ReadData(&z, 5000);  // Z once the passage could be stored
  }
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

// The timers each supervisor sets at start, in their order: SupervisionaCausu sets the
// template-load and date-time timers only when DIGAUTO and CMDHORA ask for them.
TEST(SupervisionTest, TimersSetAtStartAreThoseTheSettingsAskFor) {
  const std::vector<std::string> processos = {
      "Setou Timeout Supervisao", "Setou Timeout Lista online", "Setou Timeout Contador online"};
  const struct {
    std::vector<std::string> params;
    std::vector<std::string> causu;   // in order
    std::vector<std::string> absent;  // never set
  } cases[] = {
      {{"CMDHORA=0", "DIGAUTO=0"},
       {"Setou Timeout Controle Conexoes", "Setou Timeout Status coletores",
        "Setou Timeout Comandos"},
       {"Setou Timeout Carga Digitais", "Setou Timeout Data/Hora"}},
      {{"CMDHORA=2", "DIGAUTO=5"},
       {"Setou Timeout Controle Conexoes", "Setou Timeout Status coletores",
        "Setou Timeout Comandos", "Setou Timeout Carga Digitais", "Setou Timeout Data/Hora"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params[0] + " " + c.params[1]);
    pgtest::ScratchDb db;
    testproc::VonelServer server(db.uri(), c.params);
    ASSERT_TRUE(server.WaitForOutput(c.causu.back(), 5000));
    ASSERT_TRUE(server.WaitForOutput(processos.back(), 5000));
    // The first scan of the pending work comes after every timer of the thread was set.
    ASSERT_TRUE(WaitFor(
        [&] {
          return db.QueryValue(
                     "SELECT count(*) FROM pg_stat_activity WHERE usename = "
                     "'CAUSU' AND query LIKE '%dig002%'") != std::string("0");
        },
        5000));
    const std::string out = server.process().output();
    for (const auto* lines : {&processos, &c.causu}) {
      size_t at = 0;
      for (const std::string& line : *lines) {
        size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << out;
        at = found + line.size();
      }
    }
    for (const std::string& line : c.absent) EXPECT_EQ(Count(out, line), 0u) << line;
    EXPECT_EQ(server.Stop(), 0);
  }
}

// A terminal whose thread is held in a database call (the people's table locked by an
// operator) shows no life: it is logged as stalled on the sixth tick of the watch after its
// last sign of life, its event reported and its connection closed; the other terminal is
// left alone. Once the call comes back the thread ends and the terminal is served again.
TEST(SupervisionTest, TerminalStuckInADatabaseCallIsClosedOnTheSixthWatchTick) {
  pgtest::ScratchDb db;
  // One supervisor second is 50 ms: the watch ticks every second. The terminals tick every
  // 150 ms.
  constexpr int64_t kWatchTickMs = 20 * 50;
  constexpr int64_t kTerminalTickMs = 3 * 50;
  testproc::VonelServer server(db.uri(), {"TEMPOSEMAF=0"},
                               {"--supervisor-second-ms=50", "--link-second-ms=50"});
  sim::Terminal stuck(At(server, "127.0.0.11"));
  sim::Terminal other(At(server, "127.0.0.12"));
  std::string why;
  ASSERT_TRUE(stuck.StartUp(5000, &why)) << why;
  ASSERT_TRUE(server.WaitForOutput("fim ok de inicializacao nt= 0", 5000));
  ASSERT_TRUE(other.StartUp(5000, &why)) << why;
  ASSERT_TRUE(server.WaitForOutput("fim ok de inicializacao nt= 1", 5000));

  pgtest::PgConn holder = AdminSession(db);
  pgtest::Exec(holder.get(), "BEGIN; LOCK TABLE pessoa IN ACCESS EXCLUSIVE MODE");
  const auto badge = Clock::now();
  ASSERT_TRUE(stuck.SendData(sim::BuildV("000100000001", sim::Passage::Now(), {})));
  ASSERT_TRUE(server.WaitForOutput("Nodar 0 Travou.....!!!!!!!!", 20 * kWatchTickMs))
      << server.process().output();
  const int64_t elapsed = MsSince(badge);
  // The last sign of life came at most one terminal tick before the badge, and the watch
  // finds the stall on its sixth tick after it: five to six watch ticks later.
  EXPECT_GE(elapsed, 5 * kWatchTickMs - kTerminalTickMs) << elapsed;
  EXPECT_LT(elapsed, 8 * kWatchTickMs) << elapsed;
  EXPECT_TRUE(stuck.WaitClosed(5000));
  ASSERT_TRUE(WaitFor(
      [&] { return Count(server.events(), "2 170 Terminal 127.000.000.011-0 - ") == 1; }, 5000))
      << server.events();

  // Two more watch ticks: the other terminal shows life and stays.
  EXPECT_FALSE(other.WaitClosed(static_cast<int>(2 * kWatchTickMs)));
  EXPECT_EQ(Count(server.process().output(), "Travou"), 1u);

  // The operator lets the table go: the held call comes back and the thread ends.
  pgtest::Exec(holder.get(), "ROLLBACK");
  ASSERT_TRUE(server.WaitForOutput("Processo do nodar 0 encerrado", 10000))
      << server.process().output();
  sim::Terminal again(At(server, "127.0.0.11"));
  ASSERT_TRUE(again.StartUp(5000, &why)) << why;
  EXPECT_EQ(PresentBadge(again), 'Y') << server.process().output();
  EXPECT_EQ(server.Stop(), 0);
}

// The database is lost: every session ends and no new one is let in. The terminal's call
// fails and the reopening of its session fails too; two failures in a row put the server
// in its fail-fast state, and the next tick of the watch ends it with its normal shutdown
// (the watchdog starts it again), saying why.
TEST(SupervisionTest, TwoFailedDatabaseCallsInARowEndTheServer) {
  pgtest::ScratchDb db;
  // One supervisor second is 50 ms: the watch ticks every second, the contexts are
  // supervised every 3 seconds.
  testproc::VonelServer server(db.uri(), {"TEMPOSEMAF=0"},
                               {"--supervisor-second-ms=50", "--link-second-ms=50"});
  sim::Terminal t(At(server, "127.0.0.11"));
  std::string why;
  ASSERT_TRUE(t.StartUp(5000, &why)) << why;
  ASSERT_TRUE(server.WaitForOutput("fim ok de inicializacao nt= 0", 5000));
  db.Exec("REVOKE CONNECT ON DATABASE " + pgtest::QuoteIdent(db.name()) + " FROM PUBLIC");
  db.QueryValue(
      "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = "
      "current_database() AND usename IN ('NODAR', 'CAUSU')");

  PresentBadge(t);
  EXPECT_EQ(server.process().Wait(20000), 0) << server.process().output();
  const std::string out = server.process().output();
  EXPECT_NE(out.find(">>> PROBLEMAS NA CONEXAO !!! :"), std::string::npos) << out;
  EXPECT_NE(out.find("Falhas seguidas no banco de dados"), std::string::npos) << out;
  EXPECT_NE(out.find("*** Fim do Programa ***"), std::string::npos);
}

// The connected count, which the terminal limit is held against, follows terminals that
// come and go between two recounts: a connection that has not registered yet when the
// count is taken again still counts, and a terminal that leaves makes room at once.
TEST(SupervisionTest, ConnectedCountFollowsTerminalsThatComeAndGoBetweenRecounts) {
  pgtest::ScratchDb db;
  // One supervisor second is 200 ms: the count is taken again every second.
  testproc::VonelServer server(db.uri(), {"TEMPOSEMAF=0", "NNODARS=1"},
                               {"--supervisor-second-ms=200"});
  ASSERT_TRUE(server.WaitForOutput("Setou Timeout Contador online", 5000));
  sim::Terminal first(At(server, "127.0.0.11"));
  ASSERT_TRUE(first.Connect());
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a recount meanwhile
  std::string why;
  ASSERT_TRUE(first.Register());
  ASSERT_TRUE(first.Initialise(5000, &why)) << why;

  sim::Terminal refused(At(server, "127.0.0.12"));
  ASSERT_TRUE(refused.Connect());
  EXPECT_TRUE(server.WaitForOutput("Atingiu qtde. maxima de nodars ", 5000));
  EXPECT_TRUE(refused.WaitClosed(5000));

  first.Close();
  ASSERT_TRUE(server.WaitForOutput("Fechou SOCKET indice 0", 5000));
  sim::Terminal second(At(server, "127.0.0.12"));
  ASSERT_TRUE(second.StartUp(5000, &why)) << why << server.process().output();
  EXPECT_EQ(Count(server.process().output(), "Atingiu qtde. maxima de nodars "), 1u);
  EXPECT_EQ(server.Stop(), 0);
}

// Every period the server records itself and each terminal connected as collectors; a
// terminal that left is no longer recorded.
TEST(SupervisionTest, CollectorStatusIsRecordedEveryPeriodForTheServerAndEachTerminal) {
  pgtest::ScratchDb db;
  // Every write of a collector record, kept apart in the order they came.
  db.Exec(
      "CREATE TABLE coletor_visto (n serial PRIMARY KEY, end_ip text, tipo text, "
      "supervisor text);"
      "GRANT ALL ON coletor_visto TO PUBLIC; GRANT ALL ON SEQUENCE coletor_visto_n_seq TO "
      "PUBLIC;"
      "CREATE FUNCTION visto() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO "
      "coletor_visto (end_ip, tipo, supervisor) VALUES (NEW.end_ip, NEW.tipo, "
      "NEW.end_supervisor); RETURN NEW; END $$;"
      "CREATE TRIGGER visto BEFORE INSERT OR UPDATE ON coletor_status FOR EACH ROW EXECUTE "
      "FUNCTION visto()");
  // One supervisor second is 20 ms: a pass every 1.2 s.
  testproc::VonelServer server(db.uri(), {"TEMPOSEMAF=0", "IPSCA=10.1.20.5"},
                               {"--supervisor-second-ms=20", "--link-second-ms=20"});
  sim::Terminal t(At(server, "127.0.0.11"));
  std::string why;
  ASSERT_TRUE(t.StartUp(5000, &why)) << why;
  auto count = [&](const std::string& where) {
    return std::stoi(db.QueryValue("SELECT count(*) FROM coletor_visto WHERE " + where).value());
  };
  ASSERT_TRUE(WaitFor([&] { return count("end_ip = '127.000.000.011'") >= 3; }, 15000));
  EXPECT_EQ(count("end_ip = '127.000.000.011' AND (tipo <> '1' OR supervisor <> "
                  "'010.001.020.005')"),
            0);
  EXPECT_GE(count("end_ip = '010.001.020.005' AND tipo = '2'"), 3);

  t.Close();
  ASSERT_TRUE(server.WaitForOutput("Fechou SOCKET indice 0", 5000));
  const int last = count("true");
  ASSERT_TRUE(WaitFor([&] { return count("n > " + std::to_string(last) + " AND tipo = '2'") >= 2; },
                      15000));
  // The pass under way when it left may still have had it; the next ones do not.
  EXPECT_LE(count("n > " + std::to_string(last) + " AND end_ip = '127.000.000.011'"), 1);
  EXPECT_EQ(server.Stop(), 0);
}

// SIGHUP refreshes the status lists from the connection table and writes them to the log.
TEST(SupervisionTest, SighupRefreshesTheStatusListsAndLogsThem) {
  pgtest::ScratchDb db;
  testproc::VonelServer server(db.uri(), {"TEMPOSEMAF=0", "NNODARS=5"});
  sim::Terminal a(At(server, "127.0.0.11"));
  sim::Terminal b(At(server, "127.0.0.12"));
  std::string why;
  ASSERT_TRUE(a.StartUp(5000, &why)) << why;
  ASSERT_TRUE(b.StartUp(5000, &why)) << why;

  server.process().Signal(SIGHUP);
  ASSERT_TRUE(server.WaitForOutput("TCP/IP\t2 / 5", 5000)) << server.process().output();
  EXPECT_TRUE(server.WaitForOutput("NODAR1 127.000.000.011\tCONECTADO", 1000));
  EXPECT_TRUE(server.WaitForOutput("NODAR1 127.000.000.012\tCONECTADO", 1000));

  b.Close();
  ASSERT_TRUE(server.WaitForOutput("Fechou SOCKET indice 1", 5000));
  server.process().Signal(SIGHUP);
  ASSERT_TRUE(server.WaitForOutput("TCP/IP\t1 / 5", 5000)) << server.process().output();
  EXPECT_EQ(Count(server.process().output(), "NODAR1 127.000.000.012\tCONECTADO"), 1u);
  EXPECT_EQ(server.Stop(), 0);
}

// A scan of the pending work that fails (the scanner's account may not read the command
// table) leaves its tick unfinished: after five ticks "Parou Gerenciador Comandos" releases
// the scanner and the scan is tried again; once the table can be read the scans succeed.
TEST(SupervisionTest, AFailedScanIsGivenUpAfterFiveTicksAndTriedAgain) {
  pgtest::ScratchDb db;
  db.Exec("REVOKE SELECT ON cp_nb FROM \"CAUSU\"");
  // One supervisor second is 20 ms: the commands timer ticks every 40 ms.
  testproc::VonelServer server(db.uri(), {"TEMPOSEMAF=0"}, {"--supervisor-second-ms=20"});
  ASSERT_TRUE(server.WaitForOutput(">>> ERRO em olha_cpnb_pend", 5000));
  ASSERT_TRUE(server.WaitForOutput("Parou Gerenciador Comandos", 5000));
  ASSERT_TRUE(WaitFor(
      [&] { return Count(server.process().output(), ">>> ERRO em olha_cpnb_pend") >= 2; }, 5000));
  // The line comes once per failed scan, never twice for one.
  {
    const std::string out = server.process().output();
    const size_t stops = Count(out, "Parou Gerenciador Comandos");
    const size_t errors = Count(out, ">>> ERRO em olha_cpnb_pend");
    EXPECT_TRUE(errors == stops || errors == stops + 1) << errors << " " << stops;
  }

  db.Exec("GRANT SELECT (end_ip, st, blueb, nodar) ON cp_nb TO \"CAUSU\"");
  // A scan that failed at the moment of the grant is given up and tried again within
  // seven ticks; from then on every scan succeeds: 25 more ticks, no error.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const size_t errors = Count(server.process().output(), ">>> ERRO em olha_cpnb_pend");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_EQ(Count(server.process().output(), ">>> ERRO em olha_cpnb_pend"), errors);
  EXPECT_EQ(server.Stop(), 0) << server.process().output();
}

}  // namespace
}  // namespace vonel
