// Checks the database test support against the real cluster: scratch databases come from
// the template with its functions, the login roles log on over TCP with their passwords,
// and sessions can be found and ended by their identifier.
#include "tests/support/pg_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vonel::pgtest {
namespace {

using namespace std::string_literals;

bool DatabaseExists(const std::string& name) {
  return AdminQueryValue("SELECT count(*) FROM pg_database WHERE datname = '" + name + "'") == "1";
}

TEST(ScratchDbTest, CopiesTemplateAndDropsItAfterwards) {
  std::string name;
  {
    ScratchDb db;
    name = db.name();
    EXPECT_EQ(name.rfind("vt_", 0), 0u) << name;
    EXPECT_TRUE(DatabaseExists(name));
    EXPECT_EQ(db.uri(),
              "postgresql://127.0.0.1:" + std::to_string(RequirePgEnv().port) + "/" + name);
    EXPECT_EQ(db.QueryValue("SELECT to_regprocedure('sqlident_conex(text)') IS NOT NULL"), "t"s);
    // A fresh copy accepts connections, unlike the template it comes from.
    EXPECT_EQ(
        AdminQueryValue("SELECT datallowconn FROM pg_database WHERE datname = '" + name + "'"),
        "t"s);
  }
  EXPECT_FALSE(DatabaseExists(name));
}

TEST(ScratchDbTest, DropsDatabaseThatStillHasSessions) {
  const PgEnv& env = RequirePgEnv();
  std::string name;
  PgConn left_open;
  {
    ScratchDb db;
    name = db.name();
    left_open = Connect(db.uri(), env.main_user, env.main_password);
  }
  EXPECT_FALSE(DatabaseExists(name));
}

TEST(ScratchDbTest, ManyAtOnceGetDistinctDatabases) {
  constexpr int kThreads = 6;
  std::vector<std::string> names(kThreads);
  std::vector<std::string> errors(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      try {
        ScratchDb db;
        names[i] = db.name();
        if (db.QueryValue("SELECT 1") != "1") errors[i] = "query failed";
      } catch (const std::exception& error) {
        errors[i] = error.what();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(errors[i], "") << "thread " << i;
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), size_t{kThreads});
  for (const auto& name : names) EXPECT_FALSE(DatabaseExists(name)) << name;
}

TEST(LogonTest, MainAccountSessionIdentifierIsItsBackend) {
  const PgEnv& env = RequirePgEnv();
  ScratchDb db;
  PgConn conn = Connect(db.uri(), env.main_user, env.main_password);
  const auto ident = QueryValue(conn.get(), "SELECT * FROM sqlident_conex('NODAR')");
  ASSERT_TRUE(ident.has_value());
  EXPECT_EQ(ident, std::to_string(PQbackendPID(conn.get())));
  EXPECT_EQ(AdminQueryValue("SELECT usename || '@' || datname FROM pg_stat_activity"
                            " WHERE pid = " +
                            *ident),
            env.main_user + "@" + db.name());

  ASSERT_TRUE(TerminateBackend(std::stoi(*ident)));
  EXPECT_THROW(QueryValue(conn.get(), "SELECT 1"), PgError);
  EXPECT_FALSE(TerminateBackend(std::stoi(*ident)));
}

// Who may log on over TCP: the two roles with their own passwords, nobody else.
TEST(LogonTest, TcpLogonNeedsTheRightPassword) {
  const PgEnv& env = RequirePgEnv();
  ScratchDb db;
  struct Case {
    std::string user, password;
    bool accepted;
  };
  const Case cases[] = {
      {env.main_user, env.main_password, true},
      {env.second_user, env.second_password, true},
      {env.main_user, env.second_password, false},
      {env.second_user, "wrong-password", false},
      {"postgres", "postgres", false},
  };
  for (const Case& c : cases) {
    PgConn conn = TryConnect(db.uri(), c.user, c.password);
    EXPECT_EQ(PQstatus(conn.get()) == CONNECTION_OK, c.accepted)
        << c.user << ": " << PQerrorMessage(conn.get());
  }
}

// Both roles log on to a copy of the template and work through its functions; neither can
// change the schema. (What each may run and read: tests/schema, RightsTest.)
TEST(LogonTest, RolesWorkThroughTheFunctionsButCannotChangeTheSchema) {
  const PgEnv& env = RequirePgEnv();
  ScratchDb db;
  PgConn conn = Connect(db.uri(), env.second_user, env.second_password);
  EXPECT_EQ(QueryValue(conn.get(), "SELECT retorno > 0 FROM sqlident_conex('CAUSU')"), "t"s);
  try {
    Exec(conn.get(), "CREATE TABLE intruder (id integer)");
    ADD_FAILURE() << "CAUSU could create a table";
  } catch (const PgError& error) {
    EXPECT_EQ(error.sqlstate(), "42501") << error.what();  // insufficient privilege
  }
}

}  // namespace
}  // namespace vonel::pgtest
