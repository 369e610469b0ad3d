#include "server/db/context_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "server/log/log_capture.h"
#include "tests/support/pg_fixture.h"

namespace vonel {
namespace {

PoolSettings Settings(const std::string& target, int m, bool dedicated) {
  const auto& env = pgtest::RequirePgEnv();
  PoolSettings s;
  s.contexts = m;
  s.dedicated = dedicated;
  s.table_size = dedicated ? m : 150;
  s.target = target;
  s.connection_name = "VONEL";
  s.main_user = env.main_user;
  s.main_password = env.main_password;
  s.second_user = env.second_user;
  s.second_password = env.second_password;
  return s;
}

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override { DbErrorCount = 0; }
  void TearDown() override { DbErrorCount = 0; }
  LogCapture log_{LogCapture::kProcessWriters};
};

TEST(PoolHomeTest, HomeContextWrapsToM) {
  PoolSettings s;
  s.contexts = 10;
  ContextPool pool(s);
  EXPECT_EQ(pool.HomeContext(0), 1);
  EXPECT_EQ(pool.HomeContext(8), 9);
  EXPECT_EQ(pool.HomeContext(9), 10);  // nt = M - 1 gives M
  EXPECT_EQ(pool.HomeContext(10), 1);  // nt = M gives 1
  EXPECT_EQ(pool.HomeContext(19), 10);
}

// The search for a substitute context, without a database: only states matter.
TEST(PoolHomeTest, SearchRunsOneWayAndNeverWraps) {
  struct Case {
    const char* name;
    int m;
    bool dedicated;
    int nt;
    std::vector<int> free;  // contexts in state Free; all others Busy
    int expected;
  };
  const Case cases[] = {
      {"home free", 10, false, 3, {4}, 4},
      {"low home searches upwards", 10, false, 1, {1, 3, 7}, 3},
      {"low home never looks below", 10, false, 3, {1, 2}, -1},
      {"high home searches downwards", 10, false, 7, {9, 5, 2}, 5},
      {"high home never looks above", 10, false, 7, {9, 10}, -1},
      {"middle home (h = M/2) goes up", 10, false, 4, {4 - 1, 6}, 6},
      {"single context never searches", 1, false, 0, {}, -1},
      {"dedicated never searches", 10, true, 3, {5, 6}, -1},
  };
  for (const auto& c : cases) {
    PoolSettings s;
    s.contexts = c.m;
    s.dedicated = c.dedicated;
    ContextPool pool(s);
    for (int j = 1; j <= c.m; ++j) pool.ReleaseContext(j, ContextState::kBusy);
    for (int j : c.free) pool.ReleaseContext(j, ContextState::kFree);
    int got = pool.TakeContext(c.nt);
    EXPECT_EQ(got, c.expected) << c.name;
    if (got > 0) {
      EXPECT_EQ(pool.state(got), ContextState::kBusy) << c.name;
    }
  }
}

// Calls that find every context busy wait for the next one given back, oldest first, each
// taking whichever context comes back; a wait that runs out gives -1 and leaves nothing
// queued. Without a database: only the states matter.
TEST(PoolWaitTest, CallsWaitForTheNextContextGivenBackOldestFirst) {
  PoolSettings s;
  s.contexts = 3;
  s.table_size = 150;
  s.context_wait_ms = 10000;
  ContextPool pool(s);
  for (int j = 1; j <= 3; ++j) pool.ReleaseContext(j, ContextState::kBusy);
  auto wait_until_waiting = [&](int n) {
    while (pool.waiting() != n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  std::atomic<int> first{0}, second{0};
  std::thread a([&] { first = pool.WaitForContext(0); });  // home 1, searches upwards
  wait_until_waiting(1);
  std::thread b([&] { second = pool.WaitForContext(2); });  // home 3, searches downwards
  wait_until_waiting(2);
  pool.ReleaseContext(3, ContextState::kFree);  // to the oldest waiter
  a.join();
  EXPECT_EQ(first.load(), 3);
  EXPECT_EQ(pool.state(3), ContextState::kBusy);  // now the waiter's
  EXPECT_EQ(pool.waiting(), 1);
  pool.ReleaseContext(2, ContextState::kSuspect);  // a failed call's context is not lent on
  pool.ReleaseContext(1, ContextState::kFree);
  b.join();
  EXPECT_EQ(second.load(), 1);
  EXPECT_EQ(pool.state(2), ContextState::kSuspect);
  EXPECT_EQ(pool.waiting(), 0);

  // A context a detach waits for is not handed on.
  pool.context(3).closing.store(true);
  std::thread c([&] { first = pool.WaitForContext(0); });
  wait_until_waiting(1);
  pool.ReleaseContext(3, ContextState::kFree);
  EXPECT_EQ(pool.state(3), ContextState::kFree);
  pool.context(3).closing.store(false);
  pool.ReleaseContext(1, ContextState::kFree);
  c.join();
  EXPECT_EQ(first.load(), 1);
}

TEST(PoolWaitTest, WaitRunsOutOrIsNotMade) {
  struct Case {
    const char* name;
    bool dedicated;
    int wait_ms;
  };
  for (const Case& c : {Case{"shared, the wait runs out", false, 30}, Case{"no wait set", false, 0},
                        Case{"dedicated pool", true, 30}}) {
    PoolSettings s;
    s.contexts = 2;
    s.table_size = 150;
    s.dedicated = c.dedicated;
    s.context_wait_ms = c.wait_ms;
    ContextPool pool(s);
    for (int j = 1; j <= 2; ++j) pool.ReleaseContext(j, ContextState::kBusy);
    EXPECT_EQ(pool.WaitForContext(0), -1) << c.name;
    EXPECT_EQ(pool.waiting(), 0) << c.name;
    pool.ReleaseContext(2, ContextState::kFree);
    EXPECT_EQ(pool.state(2), ContextState::kFree) << c.name;
  }
}

TEST_F(PoolTest, FixedSessionsOpenAndCloseAtTheEnd) {
  pgtest::ScratchDb db;
  ContextPool pool(Settings(db.uri(), 4, false));
  ASSERT_EQ(pool.AllocateContexts(), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(pool.OpenSession(Account::kSecond, k), 1);
  EXPECT_EQ(pool.CheckSession(FixedContext::kPending), 1);
  EXPECT_EQ(pool.CheckSession(0), 1);  // 0 is the collector-status context
  EXPECT_EQ(db.QueryValue("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                          " AND usename = 'CAUSU' AND application_name = 'VONEL'"),
            "3");
  EXPECT_TRUE(pool.DetachTerminal(kDetachFixedContexts));
  EXPECT_EQ(pool.CheckSession(FixedContext::kTemplate), 0);
  EXPECT_EQ(pool.CheckSession(0), 0);
  // Each failure line is followed by the database's message text.
  EXPECT_TRUE(
      log_.InOrder({" >>> PROBLEMAS NA VERIFICACAO DE CONEXAO !!! causu: 2", "sessao fechada",
                    " >>> PROBLEMAS NA VERIFICACAO DE CONEXAO !!! causu: 0", "sessao fechada"}));
  EXPECT_EQ(pool.OpenSession(Account::kSecond, 3), -1);  // no such fixed context
  EXPECT_EQ(DbErrorCount.load(), 1u);
}

// A COMMIT whose answer is lost with its connection is settled by asking the database, on
// a connection of its own, what became of the transaction: committed, rolled back (an
// ended session's open transaction is), or unknown when the database cannot be reached.
TEST_F(PoolTest, TransactionOutcomeIsAskedOnAConnectionOfItsOwn) {
  pgtest::ScratchDb db;
  const auto& env = pgtest::RequirePgEnv();
  DbSession s;
  ASSERT_TRUE(s.Connect({db.uri(), "VONEL", env.main_user, env.main_password}).ok());
  const auto begin = [&] {
    std::string id;
    EXPECT_TRUE(s.Begin(&id).ok());
    EXPECT_FALSE(id.empty());
    return id;
  };
  std::string xid = begin();
  ASSERT_TRUE(s.Exec("COMMIT").ok());
  EXPECT_EQ(s.OutcomeOf(xid), DbSession::Outcome::kCommitted);
  xid = begin();
  ASSERT_TRUE(s.Exec("ROLLBACK").ok());
  EXPECT_EQ(s.OutcomeOf(xid), DbSession::Outcome::kAborted);

  xid = begin();
  ASSERT_TRUE(pgtest::TerminateBackend(s.backend_pid()));
  EXPECT_EQ(s.Exec("COMMIT").code, kDbLostConnection);
  EXPECT_TRUE(s.lost());
  EXPECT_EQ(s.OutcomeOf(xid), DbSession::Outcome::kAborted);

  DbSession nowhere;
  EXPECT_FALSE(nowhere.Connect({"postgresql://127.0.0.1:1/nada", "VONEL", "NODAR", "x"}).ok());
  EXPECT_EQ(nowhere.OutcomeOf(xid), DbSession::Outcome::kUnknown);
}

TEST_F(PoolTest, SharedContextIsClosedByItsLastTerminal) {
  pgtest::ScratchDb db;
  ContextPool pool(Settings(db.uri(), 4, false));
  ASSERT_EQ(pool.AllocateContexts(), 0);
  // Terminals 2 and 6 share context 3.
  int32_t sid = pool.AttachTerminal(2);
  ASSERT_GT(sid, 1);
  EXPECT_EQ(pool.context(3).session_id.load(), sid);
  EXPECT_EQ(pool.session(3).backend_pid(), sid);
  EXPECT_EQ(pool.state(3), ContextState::kFree);
  EXPECT_EQ(pool.AttachTerminal(6), 1);
  EXPECT_EQ(pool.users(3), 2u);

  EXPECT_TRUE(pool.DetachTerminal(2));
  EXPECT_TRUE(log_.Has("Não vai desconectar nt = 2"));
  EXPECT_EQ(pool.state(3), ContextState::kFree);
  EXPECT_TRUE(pool.DetachTerminal(6));
  EXPECT_TRUE(log_.Has("Desconectando do BANCO"));
  EXPECT_EQ(pool.state(3), ContextState::kClosed);
  EXPECT_EQ(pool.context(3).session_id.load(), 0);
}

TEST_F(PoolTest, DedicatedPoolGivesEachSlotItsOwnSession) {
  pgtest::ScratchDb db;
  ContextPool pool(Settings(db.uri(), 6, true));
  ASSERT_EQ(pool.AllocateContexts(), 0);
  int32_t a = pool.AttachTerminal(0);
  int32_t b = pool.AttachTerminal(5);  // the last slot uses context M
  ASSERT_GT(a, 1);
  ASSERT_GT(b, 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.state(1), ContextState::kFree);
  EXPECT_EQ(pool.state(6), ContextState::kFree);
  EXPECT_EQ(pool.TakeContext(0), 1);
  EXPECT_EQ(pool.TakeContext(0), -1);  // busy home context is never replaced
  pool.ReleaseContext(1, ContextState::kFree);
  EXPECT_TRUE(pool.DetachTerminal(0));
  EXPECT_TRUE(pool.DetachTerminal(5));
}

TEST_F(PoolTest, FailedCallHealsWithoutReconnecting) {
  pgtest::ScratchDb db;
  ContextPool pool(Settings(db.uri(), 4, false));
  ASSERT_EQ(pool.AllocateContexts(), 0);
  int32_t sid = pool.AttachTerminal(0);
  ASSERT_GT(sid, 1);
  int j = pool.TakeContext(0);
  ASSERT_EQ(j, 1);
  DbStatus st = pool.session(j).Exec("SELECT 1/0");
  EXPECT_EQ(st.code, kDbOtherError);
  EXPECT_FALSE(st.message.empty());
  EXPECT_LE(st.message.size(), kDbMessageWidth);
  pool.ReleaseContext(j, ContextState::kSuspect);
  EXPECT_EQ(pool.TakeContext(0), -1);    // the others are closed: nothing to lend
  ASSERT_GT(pool.AttachTerminal(1), 1);  // opens context 2
  EXPECT_EQ(pool.TakeContext(0), 2);     // a suspect home is skipped for the next one up
  pool.ReleaseContext(2, ContextState::kFree);

  pool.SuperviseContexts();
  EXPECT_EQ(pool.state(1), ContextState::kFree);
  EXPECT_EQ(pool.session(1).backend_pid(), sid);    // same session, not reopened
  EXPECT_EQ(pool.state(3), ContextState::kClosed);  // no users: stays closed
  EXPECT_TRUE(pool.DetachTerminal(0));
  EXPECT_TRUE(pool.DetachTerminal(1));
}

TEST_F(PoolTest, DroppedSessionIsReopenedWhileTerminalsUseIt) {
  pgtest::ScratchDb db;
  ContextPool pool(Settings(db.uri(), 4, false));
  ASSERT_EQ(pool.AllocateContexts(), 0);
  int32_t sid = pool.AttachTerminal(1);
  ASSERT_GT(sid, 1);
  ASSERT_TRUE(pgtest::TerminateBackend(sid));

  int j = pool.TakeContext(1);
  ASSERT_EQ(j, 2);
  DbStatus st = pool.session(j).Exec("SELECT 1");
  EXPECT_EQ(st.code, kDbLostConnection);
  pool.ReleaseContext(j, ContextState::kSuspect);

  pool.SuperviseContexts();
  EXPECT_TRUE(log_.Has(" >>> PROBLEMAS NA VERIF DE CONEXAO user  : 2"));
  EXPECT_TRUE(log_.Has("\n\n Tentando se conectar ... "));
  EXPECT_EQ(pool.state(2), ContextState::kFree);
  int32_t new_sid = pool.context(2).session_id.load();
  EXPECT_GT(new_sid, 1);
  EXPECT_NE(new_sid, sid);
  EXPECT_TRUE(pool.session(2).Exec("SELECT 1").ok());
  EXPECT_TRUE(pool.DetachTerminal(1));
  EXPECT_EQ(pool.state(2), ContextState::kClosed);
}

TEST_F(PoolTest, LostSessionAtDetachGoesSuspectThenClosed) {
  pgtest::ScratchDb db;
  ContextPool pool(Settings(db.uri(), 4, false));
  ASSERT_EQ(pool.AllocateContexts(), 0);
  int32_t sid = pool.AttachTerminal(0);
  ASSERT_GT(sid, 1);
  ASSERT_TRUE(pgtest::TerminateBackend(sid));
  EXPECT_FALSE(pool.DetachTerminal(0));
  EXPECT_TRUE(log_.Has(" >>> PROBLEMAS NA DESCONEXAO !!! : nt 0, nSid = " + std::to_string(sid)));
  EXPECT_EQ(pool.state(1), ContextState::kSuspect);
  EXPECT_EQ(DbErrorCount.load(), 1u);
  pool.SuperviseContexts();  // no users left: closed, the connection already released
  EXPECT_EQ(pool.state(1), ContextState::kClosed);
  EXPECT_EQ(DbErrorCount.load(), 1u);
}

TEST_F(PoolTest, TwoFailuresMakeEveryLogonFailFast) {
  // Nothing listens on port 1 of the loopback: the logon is refused at once.
  ContextPool pool(Settings("postgresql://127.0.0.1:1/nada", 2, false));
  ASSERT_EQ(pool.AllocateContexts(), 0);
  EXPECT_LT(pool.OpenSession(Account::kSecond, 0), 0);
  EXPECT_TRUE(log_.Has("causu >>> PROBLEMAS NA CONEXAO !!! :"));
  // The message text tells the cause, not where the log-on was tried.
  const std::vector<std::string> written = log_.lines();
  const auto failure =
      std::find(written.begin(), written.end(), "causu >>> PROBLEMAS NA CONEXAO !!! :");
  ASSERT_NE(failure + 1, written.end());
  EXPECT_EQ(failure[1].rfind("Connection refused", 0), 0u) << failure[1];
  EXPECT_EQ(pool.AttachTerminal(0), kDbLostConnection);
  EXPECT_TRUE(log_.Has(" >>> ERRO NA CONEXAO :"));
  EXPECT_EQ(log_.CountEvents(kEventDbError, "nodar >>> PROBLEMAS NA CONEXAO !!! : ."), 1);
  EXPECT_EQ(DbErrorCount.load(), 2u);
  size_t lines = log_.lines().size();
  EXPECT_EQ(pool.OpenSession(Account::kSecond, 1), -1);
  EXPECT_EQ(pool.OpenSession(Account::kMain, 1), -1);
  EXPECT_EQ(log_.lines().size(), lines);  // failing fast logs nothing
  EXPECT_EQ(pool.state(1), ContextState::kClosed);
}

TEST_F(PoolTest, DetachWaitsForAnotherTerminalsCallOnTheSharedContext) {
  pgtest::ScratchDb db;
  ContextPool pool(Settings(db.uri(), 2, false));
  ASSERT_EQ(pool.AllocateContexts(), 0);
  ASSERT_GT(pool.AttachTerminal(0), 1);  // home context 1
  int j = pool.TakeContext(2);           // terminal 2 (home 1) borrows it
  ASSERT_EQ(j, 1);
  std::atomic<bool> detached{false};
  std::thread detach([&] {
    EXPECT_TRUE(pool.DetachTerminal(0));
    detached = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(detached.load());
  EXPECT_TRUE(pool.session(j).Exec("SELECT pg_sleep(0.01)").ok());  // the call completes
  pool.ReleaseContext(j, ContextState::kFree);
  detach.join();
  EXPECT_EQ(pool.state(1), ContextState::kClosed);
}

// The supervision checks and reopens sessions while terminals attach, fail calls and
// detach on the same contexts: every session has one user at a time (a supervision pass
// during a detach used to close a session twice), and once all have left every context is
// closed with no user.
TEST_F(PoolTest, SupervisionWhileTerminalsAttachFailAndDetach) {
  pgtest::ScratchDb db;
  ContextPool pool(Settings(db.uri(), 2, false));
  ASSERT_EQ(pool.AllocateContexts(), 0);
  std::atomic<bool> stop{false};
  std::thread supervisor([&] {
    while (!stop.load()) pool.SuperviseContexts();
  });
  std::vector<std::thread> terminals;
  for (int nt = 0; nt < 6; ++nt) {
    terminals.emplace_back([&pool, nt] {
      for (int round = 0; round < 15; ++round) {
        if (pool.AttachTerminal(nt) < 1) continue;
        const int j = pool.TakeContext(nt);
        if (j > 0) {
          // Every other call fails, leaving the context suspect for the supervision.
          const bool fail = (nt + round) % 2 == 0;
          const DbStatus st = pool.session(j).Exec(fail ? "SELECT 1/0" : "SELECT 1");
          pool.ReleaseContext(j, st.ok() ? ContextState::kFree : ContextState::kSuspect);
        }
        pool.DetachTerminal(nt);
        DbErrorCount = 0;  // the test is about ownership, not the fail-fast threshold
      }
    });
  }
  for (auto& t : terminals) t.join();
  stop = true;
  supervisor.join();
  pool.SuperviseContexts();
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(pool.users(j), 0u) << j;
    EXPECT_EQ(pool.state(j), ContextState::kClosed) << j;
  }
}

TEST(LogonGateTest, SlotsAreSpacedByTempoSemaf) {
  ManualClock clock(1000000);
  SetProcessClock(&clock);
  PoolSettings s;
  s.logon_slots = 2;
  s.logon_spacing_s = 5;
  ContextPool pool(s);
  auto cycle = [&] {
    int slot = -1;
    std::thread t([&] {
      slot = pool.LogonGateAcquire();
      if (slot > 0) pool.LogonGateRelease(slot);
    });
    t.join();
    return slot;
  };
  EXPECT_EQ(cycle(), 1);
  clock.Advance(1000);
  EXPECT_EQ(cycle(), 2);  // slot 1 was released 1 s ago
  clock.Advance(1000);
  EXPECT_EQ(cycle(), 0);  // both used within the last 5 s
  clock.Advance(3000);
  EXPECT_EQ(cycle(), 1);         // 5 s after its release
  clock.SetWallSeconds(999000);  // the clock went back: slots are usable again
  EXPECT_EQ(cycle(), 1);
  SetProcessClock(nullptr);
}

TEST(LogonGateTest, AHeldSlotIsSkipped) {
  PoolSettings s;
  s.logon_slots = 2;
  s.logon_spacing_s = 0;
  ContextPool pool(s);
  int first = pool.LogonGateAcquire();
  EXPECT_EQ(first, 1);
  int second = -1, third = -1;
  std::thread t([&] {
    second = pool.LogonGateAcquire();
    std::thread u([&] { third = pool.LogonGateAcquire(); });
    u.join();
    pool.LogonGateRelease(second);
  });
  t.join();
  EXPECT_EQ(second, 2);
  EXPECT_EQ(third, 0);
  pool.LogonGateRelease(first);
}

}  // namespace
}  // namespace vonel
