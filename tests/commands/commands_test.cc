// Commands reach the terminals, end to end: the real server with shortened periods on a
// scratch copy of the reference database, simulated terminals at demo terminals'
// addresses. A command queued in cp_nb is found by the scanner, sent, answered and
// written back with its notice in cp_bn; commands the server closes unsent; answers with
// another code, "NAO IMPLEMENTADO", no answer and a terminal that leaves; the polls of an
// idle terminal; and the periodic date and time (CMDHORA) at every terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pg_fixture.h"
#include "tests/support/server_fixture.h"
#include "tools/nodar-sim/actions.h"
#include "tools/nodar-sim/commands.h"
#include "tools/nodar-sim/nodar_sim.h"

namespace vonel {
namespace {

using sim::Bytes;
using sim::CommandMode;
using sim::Served;

constexpr char kPortaria[] = "127.000.000.011";
// One second of the terminals' timers and ticks: a tick every 300 ms, an answer awaited
// for 2 s.
constexpr int kLinkSecondMs = 100;

size_t Count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

using testproc::WaitFor;

class CommandsTest : public ::testing::Test {
 protected:
  void StartServer(const std::vector<std::string>& params = {}, int supervisor_second_ms = 100,
                   int link_second_ms = kLinkSecondMs) {
    std::vector<std::string> lines = {"TEMPOSEMAF=0"};
    lines.insert(lines.end(), params.begin(), params.end());
    server_ = std::make_unique<testproc::VonelServer>(
        db_.uri(), lines,
        std::vector<std::string>{"--supervisor-second-ms=" + std::to_string(supervisor_second_ms),
                                 "--link-second-ms=" + std::to_string(link_second_ms)});
  }
  std::unique_ptr<sim::Terminal> Connect(const std::string& local, uint8_t type = 1) {
    sim::Options o;
    o.port = server_->port();
    o.local = local;
    o.type = type;
    auto t = std::make_unique<sim::Terminal>(o);
    std::string why;
    EXPECT_TRUE(t->StartUp(5000, &why)) << why;
    return t;
  }
  std::string Out() { return server_->process().output(); }
  std::string Query(const std::string& sql) { return db_.QueryValue(sql).value_or("(null)"); }
  // Queues command `number` for the terminal; its row id.
  std::string Queue(const std::string& number, const std::string& parameter = "",
                    const std::string& end_ip = kPortaria) {
    return Query("INSERT INTO cp_nb (end_ip, comando, parametro) VALUES ('" + end_ip + "', '" +
                 number + "', '" + parameter + "') RETURNING id");
  }
  std::string Status(const std::string& id) {
    return Query("SELECT st FROM cp_nb WHERE id = " + id);
  }
  // The kind and text of the last outcome notice of command `number`.
  std::string Notice(const std::string& number) {
    return Query("SELECT tipo || '|' || rtrim(texto) FROM cp_bn WHERE codigo = '" + number +
                 "' AND tipo IN ('8', '9') ORDER BY id DESC LIMIT 1");
  }
  // Serves commands in `mode` until `done` holds (checked after every frame: the polls
  // come regularly) or `timeout_ms` pass.
  Served Serve(sim::Terminal& t, CommandMode mode, const std::function<bool()>& done,
               int timeout_ms = 15000) {
    return sim::ServeCommands(t, mode, timeout_ms, [&](const Served&) { return done(); });
  }
  bool WaitOutput(const std::string& text, int timeout_ms = 10000) {
    return server_->WaitForOutput(text, timeout_ms);
  }
  void TearDown() override {
    if (HasFailure() && server_) std::cout << "---- server output:\n" << Out();
  }

  pgtest::ScratchDb db_;
  std::unique_ptr<testproc::VonelServer> server_;
};

// Three commands queued for one terminal, each taken in turn within a few ticks: command 1
// reaches the terminal and ends as '0' with a notice of kind 8 carrying the answer;
// command 25 is not sent and ends as '0'/8; command 0 is refused and ends as '3'/9.
TEST_F(CommandsTest, QueuedCommandsAreSentOrClosedAndWrittenBack) {
  StartServer();
  auto t = Connect("127.0.0.11");
  const std::string one = Queue("01"), twenty_five = Queue("25"), zero = Queue("00");
  const Served s = Serve(*t, CommandMode::kAnswer, [&] {
    return Status(one) != "1" && Status(one) != "6" && Status(twenty_five) == "0" &&
           Status(zero) == "3";
  });
  ASSERT_EQ(s.commands, std::vector<Bytes>{Bytes{'a'}});
  EXPECT_EQ(Status(one), "0");
  EXPECT_EQ(Notice("01"), "8|a");
  EXPECT_EQ(Query("SELECT resposta FROM cp_nb WHERE id = " + one), "a");
  EXPECT_EQ(Status(twenty_five), "0");
  EXPECT_EQ(Notice("25"), "8|" + std::string(30, '5'));
  EXPECT_EQ(Status(zero), "3");
  EXPECT_EQ(Notice("00"), "9|" + std::string(30, '5'));
  EXPECT_TRUE(Out().find("Enviou mensagem comando term") != std::string::npos);
  EXPECT_FALSE(t->closed());
  EXPECT_EQ(server_->Stop(), 0);
}

// An answer with another code (b to a) is not the answer: the command is waited for again,
// and the sixth such answer records it as failed.
TEST_F(CommandsTest, AnswerWithAnotherCodeIsWaitedForAgainTheSixthFails) {
  StartServer();
  auto t = Connect("127.0.0.11");
  const std::string id = Queue("01");
  const Served s = sim::ServeCommands(*t, CommandMode::kOtherCode, 15000,
                                      [](const Served& got) { return !got.commands.empty(); });
  ASSERT_EQ(s.commands, std::vector<Bytes>{Bytes{'a'}});  // answered "b" once
  for (int i = 0; i < 4; ++i) t->SendData({'b'});
  ASSERT_TRUE(WaitFor([&] { return Count(Out(), "ReportComando") == 5; }, 10000));
  EXPECT_EQ(Status(id), "6");
  EXPECT_EQ(Notice("01"), "(null)");
  t->SendData({'b'});
  Serve(*t, CommandMode::kOtherCode, [&] { return Status(id) == "3"; });
  EXPECT_EQ(Status(id), "3");
  EXPECT_EQ(Notice("01"), "9|");
  EXPECT_EQ(Count(Out(), "MontaComando"), 1u);  // sent once
}

// "NAO IMPLEMENTADO": recorded with that text, status 3.
TEST_F(CommandsTest, NotImplementedIsRecordedWithItsText) {
  StartServer();
  auto t = Connect("127.0.0.11");
  const std::string id = Queue("72");
  Serve(*t, CommandMode::kNotImplemented, [&] { return Status(id) == "3"; });
  EXPECT_EQ(Status(id), "3");
  EXPECT_EQ(Notice("72"), "9|NAO IMPLEMENTADO");
  EXPECT_EQ(Query("SELECT resposta FROM cp_nb WHERE id = " + id), "NAO IMPLEMENTADO");
}

// A terminal that stays connected but never answers: the command timer ends the command
// through AbortaComando; the terminal stays connected.
TEST_F(CommandsTest, SilentTerminalEndsTheCommandByAbort) {
  StartServer();
  auto t = Connect("127.0.0.11");
  const std::string id = Queue("04");
  const Served s = Serve(*t, CommandMode::kSilent, [&] { return Status(id) == "3"; });
  EXPECT_EQ(s.commands, std::vector<Bytes>{Bytes{'d'}});
  EXPECT_EQ(Status(id), "3");
  EXPECT_EQ(Notice("04"), "9|" + std::string(30, '5'));
  EXPECT_TRUE(Out().find("AbortaComando...") != std::string::npos);
  EXPECT_FALSE(t->closed());
  EXPECT_FALSE(s.closed);
}

// A terminal that disconnects once the command was sent: its thread ends through
// "FINALIZA Comando...", which records the command as failed (notice kind 9, status 3).
TEST_F(CommandsTest, DisconnectAfterTheCommandWasSentFinishesIt) {
  StartServer();
  auto t = Connect("127.0.0.11");
  const std::string id = Queue("01");
  const Served s = sim::ServeCommands(*t, CommandMode::kSilent, 15000,
                                      [](const Served& got) { return !got.commands.empty(); });
  ASSERT_EQ(s.commands.size(), 1u);
  t->Close();
  ASSERT_TRUE(WaitOutput("FINALIZA Comando..."));
  EXPECT_TRUE(WaitFor([&] { return Status(id) == "3"; }, 10000));
  EXPECT_EQ(Notice("01"), "9|" + std::string(30, '5'));
  EXPECT_EQ(Out().find("AbortaComando..."), std::string::npos);
}

// An idle terminal is polled on every second tick, and not while frames are sent to it.
TEST_F(CommandsTest, IdleTerminalIsPolledAndNotWhileFramesAreSent) {
  constexpr int kSecondMs = 100;  // a tick every 300 ms
  StartServer({}, 100, kSecondMs);
  auto t = Connect("127.0.0.11");
  // Idle for about ten ticks: a poll on every second one.
  const Served idle = sim::ServeCommands(*t, CommandMode::kAnswer, 10 * 3 * kSecondMs);
  EXPECT_GE(idle.polls, 3);
  EXPECT_LE(idle.polls, 6);
  for (size_t i = 1; i < idle.frames.size(); ++i) {
    if (idle.frames[i].type == 9 && idle.frames[i - 1].type == 9) {
      EXPECT_GT(idle.frames[i].ms - idle.frames[i - 1].ms, 3 * kSecondMs) << "polled on every tick";
    }
  }
  // Input states sent every 100 ms, each acknowledged: frames go out all the time.
  const int before = t->polls();
  const Bytes f = sim::BuildFShort({0, 0, 0}, {0, 0, 0}, sim::Passage::Now(), 0);
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(t->SendData(f));
    sim::Frame z;
    ASSERT_TRUE(t->ReadData(&z, 2000));
    EXPECT_EQ(z.data, Bytes{'Z'});
    std::this_thread::sleep_for(std::chrono::milliseconds(kSecondMs));
  }
  EXPECT_EQ(t->polls(), before);
  // Idle again: the polls come back.
  const Served after = sim::ServeCommands(*t, CommandMode::kAnswer, 10 * 3 * kSecondMs);
  EXPECT_GE(after.polls, 3);
}

// With CMDHORA set, the date and time reach every connected terminal (also one registered
// with type 10) as command 19 from the database's local time; the periodic push leaves no
// notice and no command record.
TEST_F(CommandsTest, DateAndTimeReachEveryTerminal) {
  // One supervisor second is 5 ms: CMDHORA=1 pushes every 18 s. The terminals' second is
  // shortened as well, so that their signs of life keep ahead of the stall watch; a
  // terminal that is closed all the same (a slow machine) connects again, as terminals do.
  StartServer({"CMDHORA=1"}, 5, 10);
  ASSERT_TRUE(WaitOutput("Setou Timeout Data/Hora"));
  const std::vector<std::pair<std::string, uint8_t>> terminals = {
      {"127.0.0.11", 1}, {"127.0.0.12", 10}, {"127.0.0.13", 1}};
  std::vector<Served> got(terminals.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < terminals.size(); ++i) {
    threads.emplace_back([&, i] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
      while (got[i].commands.empty() && std::chrono::steady_clock::now() < end) {
        sim::Options o;
        o.port = server_->port();
        o.local = terminals[i].first;
        o.type = terminals[i].second;
        sim::Terminal t(o);
        std::string why;
        if (!t.StartUp(5000, &why)) continue;
        got[i] = sim::ServeCommands(t, CommandMode::kAnswer, 40000,
                                    [](const Served& s) { return !s.commands.empty(); });
      }
    });
  }
  for (std::thread& th : threads) th.join();
  const std::string year = Query("SELECT to_char(localtimestamp, 'YY')");
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(terminals[i].first);
    ASSERT_EQ(got[i].commands.size(), 1u);
    const Bytes& a = got[i].commands[0];
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a[0], 'A');
    for (size_t k = 1; k < 8; ++k) EXPECT_TRUE((a[k] >> 4) <= 9 && (a[k] & 0x0F) <= 9) << k;
    char yy[3];
    snprintf(yy, sizeof yy, "%02X", a[6]);
    EXPECT_EQ(yy, year);
    EXPECT_GE(a[7], 1);
    EXPECT_LE(a[7], 7);
  }
  EXPECT_GE(Count(Out(), "Enviou comando DATAHORA term"), terminals.size());
  EXPECT_EQ(Query("SELECT count(*) FROM cp_bn WHERE codigo = '19'"), "0");
  EXPECT_EQ(Query("SELECT count(*) FROM cp_nb"), "0");
}

}  // namespace
}  // namespace vonel
