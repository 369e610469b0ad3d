// Support for tests that need the project's PostgreSQL cluster.
//
// scripts/test.sh starts the cluster, loads the template database and exports the
// environment read here (see PgEnv). Every database test works on a database of its own:
//
//   TEST(PoolTest, OpensSession) {
//     vonel::pgtest::ScratchDb db;                  // fresh copy of the template
//     const auto& env = vonel::pgtest::RequirePgEnv();
//     auto conn = vonel::pgtest::Connect(db.uri(), env.main_user, env.main_password);
//     ...
//   }                                                 // database dropped here
//
// Failures (missing environment, cluster down, SQL error) throw std::runtime_error (PgError
// for SQL and connection errors); GTest
// reports the exception as a failure of the test with its message. Nothing here skips a
// test: a run without the database environment fails.
//
// Thread-safe: every call opens a connection of its own.
#ifndef VONEL_TESTS_SUPPORT_PG_FIXTURE_H_
#define VONEL_TESTS_SUPPORT_PG_FIXTURE_H_

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace vonel::pgtest {

// The database test environment, from the variables exported by scripts/test.sh.
struct PgEnv {
  std::string admin;            // VONEL_PG_ADMIN: superuser conninfo (socket, dbname=postgres)
  std::string host;             // VONEL_PG_HOST: TCP host of the cluster (127.0.0.1)
  int port = 0;                 // VONEL_PG_PORT
  std::string main_user;        // VONEL_PG_MAIN_USER (NODAR)
  std::string main_password;    // VONEL_PG_MAIN_PASSWORD
  std::string second_user;      // VONEL_PG_SECOND_USER (CAUSU)
  std::string second_password;  // VONEL_PG_SECOND_PASSWORD
  std::string template_db;      // VONEL_PG_TEMPLATE (vonel_tpl)
  std::string build_dir;        // VONEL_BUILD_DIR: absolute path of the build folder
  std::string missing;          // names of the variables not set, blank-separated
};

// The environment as read once from the process environment.
const PgEnv& GetPgEnv();

// The environment; throws with a message naming the missing variables when it is
// incomplete.
const PgEnv& RequirePgEnv();

struct PgConnDeleter {
  void operator()(PGconn* conn) const { PQfinish(conn); }
};
using PgConn = std::unique_ptr<PGconn, PgConnDeleter>;

// Opens a connection to a libpq conninfo or URI, with the given user and password when
// not empty. Throws on failure.
PgConn Connect(const std::string& conninfo, const std::string& user = "",
               const std::string& password = "");

// Like Connect, but returns the connection even when it failed (check PQstatus), so that
// a test can look at a refusal.
PgConn TryConnect(const std::string& conninfo, const std::string& user = "",
                  const std::string& password = "");

// Runs SQL (possibly several statements) on a connection; throws on error.
void Exec(PGconn* conn, const std::string& sql);

// First column of the first row of a query; nullopt for no row or SQL NULL. Throws on
// error.
std::optional<std::string> QueryValue(PGconn* conn, const std::string& sql);

// The same as superuser, on database `dbname` (default: the admin connection's, postgres).
void AdminExec(const std::string& sql, const std::string& dbname = "");
std::optional<std::string> AdminQueryValue(const std::string& sql, const std::string& dbname = "");

// Ends the backend with that process id (e.g. a session identifier from sqlident_conex)
// and waits up to 5 seconds for it to go. Returns whether it was ended.
bool TerminateBackend(int pid);

// A failed statement or connection, with the SQLSTATE when the server gave one.
class PgError : public std::runtime_error {
 public:
  PgError(const std::string& what, std::string sqlstate)
      : std::runtime_error(what), sqlstate_(std::move(sqlstate)) {}
  const std::string& sqlstate() const { return sqlstate_; }

 private:
  std::string sqlstate_;
};

// Quotes an identifier for SQL text ("name").
std::string QuoteIdent(std::string_view name);

// A database of its own for one test: created from the template (or another source) with
// a unique name vt_<pid>_<counter>_<random>, dropped with its sessions on destruction.
// Safe to use from many test programs at once.
class ScratchDb {
 public:
  ScratchDb();  // copies $VONEL_PG_TEMPLATE
  explicit ScratchDb(const std::string& source_db);
  ~ScratchDb();

  ScratchDb(const ScratchDb&) = delete;
  ScratchDb& operator=(const ScratchDb&) = delete;

  const std::string& name() const { return name_; }
  // postgresql://<host>:<port>/<name>, no user in it: what a parameter file's ACESSO holds.
  std::string uri() const;

  // Superuser statements on this database.
  void Exec(const std::string& sql) const { AdminExec(sql, name_); }
  std::optional<std::string> QueryValue(const std::string& sql) const {
    return AdminQueryValue(sql, name_);
  }

 private:
  std::string name_;
};

}  // namespace vonel::pgtest

#endif  // VONEL_TESTS_SUPPORT_PG_FIXTURE_H_
