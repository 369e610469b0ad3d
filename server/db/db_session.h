// One database session on libpq: the only place where libpq results and errors turn
// into the server's statuses (see db_status.h). Statements run in autocommit unless the
// caller opens a transaction. Prepared statements are prepared once per connection and
// forgotten when the session reconnects.
//
// A session is used by one thread at a time; the context pool guarantees that.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/db/db_status.h"

struct pg_conn;

namespace vonel {

// Where and as whom to connect. `target` is a connection service name (looked up in
// pg_service.conf) or a postgresql:// URI; `application_name` labels the session.
struct ConnectSettings {
  std::string target;
  std::string application_name;
  std::string user;
  std::string password;
};

using DbValue = std::optional<std::string>;  // nullopt is SQL NULL

struct DbRows {
  std::vector<std::vector<DbValue>> rows;
  int64_t affected = 0;
};

class DbSession {
 public:
  DbSession() = default;
  ~DbSession();
  DbSession(const DbSession&) = delete;
  DbSession& operator=(const DbSession&) = delete;

  // Connects, dropping any connection the session still holds.
  DbStatus Connect(const ConnectSettings& settings);
  bool connected() const { return conn_ != nullptr; }
  // The session holds a connection that the database has ended or that broke.
  bool lost() const;
  int backend_pid() const;

  // Runs `sql` with text parameters ($1, $2, ...); rows, if given, receives the result.
  DbStatus Exec(const std::string& sql, const std::vector<DbValue>& params = {},
                DbRows* rows = nullptr);
  // As Exec, through a statement prepared under `name` on first use on this connection.
  DbStatus ExecPrepared(const std::string& name, const std::string& sql,
                        const std::vector<DbValue>& params, DbRows* rows = nullptr);
  DbStatus Commit();
  // Opens a transaction and takes its id (txid_current()) in one round trip; `xid`
  // receives the id as text.
  DbStatus Begin(std::string* xid);

  // What became of transaction `xid` (txid_current() inside it) whose COMMIT got no
  // answer because the connection was lost: the database may have committed it before
  // the connection went. Asked on a connection of its own, with this session's settings
  // (txid_status). kUnknown when the database cannot be reached.
  enum class Outcome { kCommitted, kAborted, kUnknown };
  Outcome OutcomeOf(const std::string& xid) const;

  // Rolls back and disconnects. Fails on a session that was lost; the connection is
  // released in every case. A session that holds no connection closes successfully.
  DbStatus RollbackAndDisconnect();

 private:
  DbStatus StatusOf(const void* result) const;

  pg_conn* conn_ = nullptr;
  std::set<std::string> prepared_;
  ConnectSettings settings_;  // of the last Connect
};

}  // namespace vonel
