// A PostgreSQL cluster of a test's own, for the faults that stop the database: created in
// a temporary folder with its own port by the project's scripts (scripts/cluster.sh with
// VONEL_STATE and VONEL_PGPORT pointing there), the roles and secrets the shared cluster
// has (the tests' passwords), and the reference database loaded by schema/load.sh. The
// shared cluster is never stopped by a test.
//
//   ThrowawayCluster pg;                 // initdb, start, load "vonel_falha"
//   ... ACESSO=pg.uri() ...
//   pg.Stop();  pg.Start();              // the database goes away and comes back
//                                        // stopped and removed on destruction
#pragma once

#include <string>
#include <vector>

#include "tests/support/server_fixture.h"

namespace vonel::faulttest {

class ThrowawayCluster {
 public:
  ThrowawayCluster();
  ~ThrowawayCluster();
  ThrowawayCluster(const ThrowawayCluster&) = delete;
  ThrowawayCluster& operator=(const ThrowawayCluster&) = delete;

  int port() const { return port_; }
  // What a parameter file's ACESSO holds: postgresql://127.0.0.1:<port>/vonel_falha.
  std::string uri() const;
  // Superuser SQL on the database (through the cluster's socket).
  void Exec(const std::string& sql) const;
  // The rows of a query, columns separated by '|'.
  std::vector<std::string> Query(const std::string& sql) const;

  // Fast shutdown (sessions ended, connections refused) and start again.
  void Stop();
  void Start();

 private:
  // Runs a script of the repository with the cluster's environment; throws on failure.
  void Script(const std::string& script, const std::vector<std::string>& args) const;
  std::string Admin() const;

  testproc::TempDir dir_;
  int port_;
};

// The rows of `sql` on a libpq conninfo, columns separated by '|'. Throws on error.
std::vector<std::string> QueryRows(const std::string& conninfo, const std::string& sql);

}  // namespace vonel::faulttest
