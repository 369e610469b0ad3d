// The database log-on of Keyward (the data module "DM" of the original tool):
// the session data entered on the log-on form and the one connection,
// Conexao1, through which the operator's user name and password are checked.
//
// The parameter file that was found selects the client:
//   Param.txt    the server's own database, through libpq. The server value
//                (ACESSO) is the libpq target: a service name from
//                pg_service.conf or a postgresql:// URI. The typed user and
//                password override any the target names.
//   SSVRPAR.txt  a SQL Server login through FreeTDS (db-lib): the server
//                value (SERVER) names the server ("host", "host:port" or a
//                freetds.conf entry) and DATABASE the initial catalog.
// Values are used exactly as the parameter file holds them; only the screen
// shows them in upper case (URIs and service names are case-sensitive).
//
// Only the typed password is ever offered to the server: libpq's password
// file and PGPASSWORD are not consulted, so an empty password is tried as
// empty, never silently replaced by a stored one. Nothing here logs or prints
// a password.
//
// Single-threaded: Keyward runs on its main thread only.

#ifndef VONEL_ADMIN_CONNECTION_H_
#define VONEL_ADMIN_CONNECTION_H_

#include <cstdint>
#include <string>

#include "common/param_file.h"

namespace vonel::keyward {

// Session data held for the rest of the run.
struct SessionData {
  std::string user;
  std::string password;
  std::string database;  // initial catalog (SQL Server); DATABASE
  std::string server;    // ACESSO (Param.txt) or SERVER (SSVRPAR.txt)
  ParamFileKind kind = ParamFileKind::kNone;
};

// Seconds a log-on may take before it is given up.
inline constexpr int kLogonTimeoutSeconds = 10;

// Conexao1: one open database connection, or none.
class Connection {
 public:
  Connection() = default;
  ~Connection() { Close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Closes any open connection, then connects with `session`. Returns 0, or
  // -1 with *error set to the client's error text (one line, no line end).
  int32_t Open(const SessionData& session, std::string* error);
  void Close();
  bool is_open() const { return pg_ != nullptr || tds_ != nullptr; }

 private:
  int32_t OpenPostgres(const SessionData& session, std::string* error);
  int32_t OpenSqlServer(const SessionData& session, std::string* error);

  void* pg_ = nullptr;   // PGconn*
  void* tds_ = nullptr;  // DBPROCESS*
};

}  // namespace vonel::keyward

#endif  // VONEL_ADMIN_CONNECTION_H_
