/*
 * Runs a PostgreSQL cluster private to a test through shell scripts in the source tree, and runs
 * SQL on it. The constructor takes a free port, starts the cluster and loads the schema into
 * vonel_falha; Stop and Start run the same cluster script, so a test can take the database out and
 * bring it back, and the destructor stops it. Exec and Query open a new postgres connection over
 * the cluster's socket folder for each call, while uri() gives the TCP address the server uses.
 */
#include "tests/faults/throwaway_cluster.h"

#include <libpq-fe.h>

#include <stdexcept>

#include "tests/support/pg_fixture.h"
#include "tests/support/process.h"

namespace vonel::faulttest {

namespace {

constexpr char kDatabase[] = "vonel_falha";
constexpr int kScriptMs = 180000;

}  // namespace

// Each call opens its own connection; anything but a row result throws, so a statement returning
// no rows fails here. A NULL field becomes empty text.
std::vector<std::string> QueryRows(const std::string& conninfo, const std::string& sql) {
  pgtest::PgConn conn = pgtest::Connect(conninfo);
  PGresult* r = PQexec(conn.get(), sql.c_str());
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    throw std::runtime_error(sql + ": " + error);
  }
  std::vector<std::string> rows;
  for (int i = 0; i < PQntuples(r); ++i) {
    std::string row;
    for (int j = 0; j < PQnfields(r); ++j) {
      if (j > 0) row += '|';
      row += PQgetvalue(r, i, j);
    }
    rows.push_back(std::move(row));
  }
  PQclear(r);
  return rows;
}

// port_ is set before either script runs, since Script passes it to them.
ThrowawayCluster::ThrowawayCluster() : port_(testproc::FreeTcpPort()) {
  Script("scripts/cluster.sh", {"start"});
  Script("schema/load.sh", {kDatabase});
}

// Stopping can fail; the destructor must not throw.
ThrowawayCluster::~ThrowawayCluster() {
  try {
    Script("scripts/cluster.sh", {"stop"});
  } catch (const std::exception&) {
    // The folder goes anyway; a cluster left running would be found by its port.
  }
}

std::string ThrowawayCluster::uri() const {
  return "postgresql://127.0.0.1:" + std::to_string(port_) + "/" + kDatabase;
}

// Unlike uri(), this goes through the socket folder under dir_ as postgres.
std::string ThrowawayCluster::Admin() const {
  return "host=" + dir_.path() + "/pgsock port=" + std::to_string(port_) +
         " user=postgres dbname=" + kDatabase;
}

void ThrowawayCluster::Exec(const std::string& sql) const {
  pgtest::PgConn conn = pgtest::Connect(Admin());
  pgtest::Exec(conn.get(), sql);
}

std::vector<std::string> ThrowawayCluster::Query(const std::string& sql) const {
  return QueryRows(Admin(), sql);
}

void ThrowawayCluster::Stop() { Script("scripts/cluster.sh", {"stop"}); }
void ThrowawayCluster::Start() { Script("scripts/cluster.sh", {"start"}); }

// Runs the script with bash and throws with its output when the exit code is not zero.
void ThrowawayCluster::Script(const std::string& script,
                              const std::vector<std::string>& args) const {
  const auto& env = pgtest::RequirePgEnv();
  testproc::ProcessOptions options;
  options.program = "/bin/bash";
  options.args = {std::string(VONEL_SOURCE_DIR) + "/" + script};
  options.args.insert(options.args.end(), args.begin(), args.end());
  // Each script receives the state folder, the port and the two roles' passwords through its
  // environment.
  options.env = {"VONEL_STATE=" + dir_.path(), "VONEL_PGPORT=" + std::to_string(port_),
                 "NODAR_PASSWORD=" + env.main_password, "CAUSU_PASSWORD=" + env.second_password};
  testproc::Process p(options);
  const int code = p.Wait(kScriptMs);
  if (code != 0) {
    throw std::runtime_error(script + " failed (" + std::to_string(code) + "):\n" + p.output());
  }
}

}  // namespace vonel::faulttest
