// The terminal thread's admission while the database is failing, with the link running in
// this process on a real socket and a context pool whose database cannot be reached.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>

#include "common/param_file.h"
#include "platform/event_loop.h"
#include "server/db/context_pool.h"
#include "server/link/terminal_link.h"
#include "server/log/log_capture.h"
#include "server/terminal/terminal_table.h"
#include "tests/support/server_fixture.h"
#include "tools/nodar-sim/nodar_sim.h"

namespace vonel {
namespace {

TEST(AdmissionTest, WhileTheDatabaseFailsHundredAreTurnedAwayAndThe101stTries) {
  auto* capture = new LogCapture(LogCapture::kProcessWriters);  // threads may outlive the test
  auto count = [&](const std::string& text) { return capture->Count(text); };

  // Nothing listens on port 1: every logon fails at once.
  PoolSettings ps;
  ps.contexts = 1;
  ps.table_size = 20;
  ps.logon_slots = 2;
  ps.logon_spacing_s = 0;
  ps.target = "postgresql://127.0.0.1:1/nada";
  ps.main_user = "NODAR";
  auto* pool = new ContextPool(ps);  // terminal threads may outlive the test body
  ASSERT_EQ(pool->AllocateContexts(), 0);
  SetPool(pool);

  auto* loop = new EventLoop();
  VonelParams params;
  params.porta = testproc::FreeTcpPort();
  params.terminal_limit = 10;
  params.table_size = 20;
  TerminalTableSettings settings;
  settings.slots = params.table_size;
  auto* terminals = new TerminalTable(settings, *pool);
  terminals->Install();
  ASSERT_TRUE(CreateTerminalLink(*loop, params));
  std::thread main_thread([loop] { loop->Run(); });

  DbErrorCount.store(2);
  (void)terminals;
  sim::Options o;
  o.port = params.porta;
  o.local = "127.0.0.5";
  for (int i = 0; i < 100; ++i) {
    sim::Terminal t(o);
    ASSERT_TRUE(t.Connect());
    ASSERT_TRUE(t.Register());
    sim::Frame f;
    ASSERT_TRUE(t.ReadFrame(&f, 5000)) << i;  // the registration reply, then the close
    ASSERT_TRUE(t.WaitClosed(5000)) << i;
  }
  // Each refused thread logs its line, then its event.
  auto waiting = [&] {
    size_t n = 0;
    for (const auto& e : capture->events()) {
      if (e.id == 160 && e.level == kLevelWarning) ++n;
    }
    return n;
  };
  auto all_ended = [&] {
    return count("Esperando para conectar-se com a Base de Dados") == 100 && waiting() == 100;
  };
  for (int i = 0; i < 500 && !all_ended(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(all_ended());
  EXPECT_EQ(count("Conexao nao liberada") + count("Nao Conseguiu Conectar-se a Base de Dados"), 0);
  EXPECT_EQ(count("TENT_CONEX = 99"), 1);
  EXPECT_EQ(waiting(), 100u);
  EXPECT_GE(
      capture->CountEvents(160, "Terminal 127.000.000.005-0 -  Esperando Inicio da Base de Dados."),
      1);

  // The 101st goes through to the database (which then fails it).
  sim::Terminal last(o);
  ASSERT_TRUE(last.Connect());
  ASSERT_TRUE(last.Register());
  EXPECT_TRUE(last.WaitClosed(10000));
  for (int i = 0; i < 500 && count("Nao Conseguiu Conectar-se a Base de Dados") == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(count("TENT_CONEX = 100"), 1);
  EXPECT_EQ(count("Nao Conseguiu Conectar-se a Base de Dados"), 1);
  EXPECT_EQ(count("Esperando para conectar-se com a Base de Dados"), 100);
  bool attach_event = false;
  for (const auto& e : capture->events()) {
    if (e.id == 164 && e.level == kLevelError &&
        e.text.rfind("Terminal 127.000.000.005-", 0) == 0) {
      attach_event = true;
    }
  }
  EXPECT_TRUE(attach_event);

  loop->Quit();
  main_thread.join();
}

}  // namespace
}  // namespace vonel
