/*
 * Reads the database test environment once, turns libpq failures into PgError carrying the
 * SQLSTATE, and gives each test a database of its own. GetPgEnv caches the environment, and
 * RequirePgEnv refuses to go on while any variable is missing. Exec and QueryValue share Run. The
 * Admin calls open a new superuser connection on each call, and it is closed when they return.
 * ScratchDb copies a source database when it is built and drops the copy when it is destroyed.
 */
#include "tests/support/pg_fixture.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace vonel::pgtest {
namespace {

// An unset or empty variable gives an empty string and adds its name to missing, blank-separated:
// two missing variables give "VONEL_PG_HOST VONEL_PG_PORT".
std::string EnvOr(const char* name, std::string* missing) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    if (!missing->empty()) missing->push_back(' ');
    missing->append(name);
    return {};
  }
  return value;
}

PgEnv ReadPgEnv() {
  PgEnv env;
  env.admin = EnvOr("VONEL_PG_ADMIN", &env.missing);
  env.host = EnvOr("VONEL_PG_HOST", &env.missing);
  // When the variable is missing, atoi of the empty string leaves port at 0.
  env.port = std::atoi(EnvOr("VONEL_PG_PORT", &env.missing).c_str());
  env.main_user = EnvOr("VONEL_PG_MAIN_USER", &env.missing);
  env.main_password = EnvOr("VONEL_PG_MAIN_PASSWORD", &env.missing);
  env.second_user = EnvOr("VONEL_PG_SECOND_USER", &env.missing);
  env.second_password = EnvOr("VONEL_PG_SECOND_PASSWORD", &env.missing);
  env.template_db = EnvOr("VONEL_PG_TEMPLATE", &env.missing);
  env.build_dir = EnvOr("VONEL_BUILD_DIR", &env.missing);
  return env;
}

// libpq messages end in a newline, so trailing newlines and blanks are removed before the message
// is placed into longer text; a null message gives an empty string.
std::string TrimmedError(const char* message) {
  std::string text = message != nullptr ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, ResultDeleter>;

// Only COMMAND_OK and TUPLES_OK count as success. Any other status throws, including a null
// result, which libpq reports as a fatal error; PgResult frees the result on both paths.
PgResult Run(PGconn* conn, const std::string& sql) {
  PgResult result(PQexec(conn, sql.c_str()));
  ExecStatusType status = PQresultStatus(result.get());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
  const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
  throw PgError(TrimmedError(PQerrorMessage(conn)) + " [in: " + sql + "]",
                state != nullptr ? state : "");
}

// With an empty dbname the admin conninfo's own database is used. Otherwise expand_dbname applies
// to the first "dbname" only, and the later key overrides it.
PgConn ConnectAdmin(const std::string& dbname) {
  const PgEnv& env = RequirePgEnv();
  if (dbname.empty()) return Connect(env.admin);
  // The second "dbname" replaces the one inside the expanded admin conninfo.
  const char* keys[] = {"dbname", "dbname", nullptr};
  const char* values[] = {env.admin.c_str(), dbname.c_str(), nullptr};
  PgConn conn(PQconnectdbParams(keys, values, /*expand_dbname=*/1));
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    throw PgError(
        "admin connection to " + dbname + " failed: " + TrimmedError(PQerrorMessage(conn.get())),
        "");
  }
  return conn;
}

// The pid keeps names from different processes apart, and the counter keeps one process's names
// apart. The random bits, masked to 24 bits (six hex digits), separate runs that reuse a pid.
std::string NewScratchName() {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  char name[64];
  std::snprintf(name, sizeof name, "vt_%d_%u_%06x", static_cast<int>(getpid()), counter++,
                (salt ^ static_cast<unsigned>(std::random_device{}())) & 0xffffff);
  return name;
}

}  // namespace

const PgEnv& GetPgEnv() {
  // A function-local static is initialised once, even when threads race, so later changes to the
  // environment are not seen.
  static const PgEnv env = ReadPgEnv();
  return env;
}

const PgEnv& RequirePgEnv() {
  const PgEnv& env = GetPgEnv();
  if (!env.missing.empty()) {
    throw std::runtime_error(
        "database test environment not set (" + env.missing +
        "); run the tests through scripts/test.sh, which starts the cluster and exports it");
  }
  return env;
}

// The conninfo goes in as an expanded dbname, so a URI and a key=value string are both accepted.
// The user and password keys come after it and override any the conninfo holds. The timeout is 10
// seconds.
PgConn TryConnect(const std::string& conninfo, const std::string& user,
                  const std::string& password) {
  std::vector<const char*> keys = {"dbname", "connect_timeout"};
  std::vector<const char*> values = {conninfo.c_str(), "10"};
  if (!user.empty()) {
    keys.push_back("user");
    values.push_back(user.c_str());
  }
  if (!password.empty()) {
    keys.push_back("password");
    values.push_back(password.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  return PgConn(PQconnectdbParams(keys.data(), values.data(), /*expand_dbname=*/1));
}

PgConn Connect(const std::string& conninfo, const std::string& user, const std::string& password) {
  PgConn conn = TryConnect(conninfo, user, password);
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    // The conninfo may hold a password; name only the user.
    throw PgError("connection failed (user " + (user.empty() ? "from conninfo" : user) +
                      "): " + TrimmedError(PQerrorMessage(conn.get())),
                  "");
  }
  return conn;
}

void Exec(PGconn* conn, const std::string& sql) { Run(conn, sql); }

// Values come back as text: count(*) gives "1", and a boolean gives "t".
std::optional<std::string> QueryValue(PGconn* conn, const std::string& sql) {
  PgResult result = Run(conn, sql);
  if (PQntuples(result.get()) < 1 || PQnfields(result.get()) < 1 ||
      PQgetisnull(result.get(), 0, 0)) {
    return std::nullopt;
  }
  return std::string(PQgetvalue(result.get(), 0, 0));
}

void AdminExec(const std::string& sql, const std::string& dbname) {
  PgConn conn = ConnectAdmin(dbname);
  Exec(conn.get(), sql);
}

std::optional<std::string> AdminQueryValue(const std::string& sql, const std::string& dbname) {
  PgConn conn = ConnectAdmin(dbname);
  return QueryValue(conn.get(), sql);
}

// The 5000 ms argument makes the server wait for the backend to end; "t" means it ended within
// that time.
bool TerminateBackend(int pid) {
  return AdminQueryValue("SELECT pg_terminate_backend(" + std::to_string(pid) + ", 5000)") == "t";
}

// Embedded quotes are doubled: a"b becomes "a""b".
std::string QuoteIdent(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

ScratchDb::ScratchDb() : ScratchDb(RequirePgEnv().template_db) {}

ScratchDb::ScratchDb(const std::string& source_db) : name_(NewScratchName()) {
  const std::string sql =
      "CREATE DATABASE " + QuoteIdent(name_) + " TEMPLATE " + QuoteIdent(source_db);
  // A copy is refused (55006) while any session is connected to the source. The template
  // accepts no connections, but a source given by a test may, and the server itself
  // waits a few seconds before refusing; a few more tries cover a busy moment.
  constexpr int kAttempts = 5;
  // Only 55006 is retried, after 200, 400, 600 and 800 ms. Any other error, or a fifth failure, is
  // rethrown.
  for (int attempt = 1;; ++attempt) {
    try {
      AdminExec(sql);
      return;
    } catch (const PgError& error) {
      if (error.sqlstate() != "55006" || attempt == kAttempts) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
  }
}

// A destructor must not throw, so a failed drop becomes a warning; WITH (FORCE) ends the sessions
// still connected.
ScratchDb::~ScratchDb() {
  try {
    AdminExec("DROP DATABASE IF EXISTS " + QuoteIdent(name_) + " WITH (FORCE)");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "warning: scratch database %s not dropped: %s\n", name_.c_str(),
                 error.what());
  }
}

// The URI holds no user, so the caller supplies the credentials.
std::string ScratchDb::uri() const {
  const PgEnv& env = RequirePgEnv();
  return "postgresql://" + env.host + ":" + std::to_string(env.port) + "/" + name_;
}

}  // namespace vonel::pgtest
