#include "server/db/db_session.h"

#include <libpq-fe.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "server/db/db_call.h"

namespace vonel {

namespace {

// The message text kept with a status: its first 70 characters, on one line. A failed
// log-on's message starts with where it tried to connect ("connection to server at
// \"host\", port 5432 failed: "), which would fill the 70 characters and leave no cause:
// the text starts after that prefix.
std::string Cut(std::string text) {
  static constexpr char kConnectPrefix[] = "connection to server ";
  static constexpr char kFailed[] = " failed: ";
  if (text.rfind(kConnectPrefix, 0) == 0) {
    const size_t failed = text.find(kFailed);
    if (failed != std::string::npos) text.erase(0, failed + sizeof kFailed - 1);
  }
  std::string line;
  for (char c : text) {
    const bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
    if (blank && (line.empty() || line.back() == ' ')) continue;
    line += blank ? ' ' : c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return CutToWidth(line, kDbMessageWidth);
}

bool IsUri(const std::string& target) {
  return target.find("://") != std::string::npos || target.find('=') != std::string::npos;
}

struct ResultGuard {
  PGresult* r;
  ~ResultGuard() { PQclear(r); }
};

void ReadRows(const PGresult* r, DbRows* rows) {
  rows->rows.clear();
  int n = PQntuples(r), m = PQnfields(r);
  for (int i = 0; i < n; ++i) {
    std::vector<DbValue> row;
    for (int k = 0; k < m; ++k) {
      if (PQgetisnull(r, i, k)) {
        row.emplace_back(std::nullopt);
      } else {
        row.emplace_back(std::string(PQgetvalue(r, i, k), PQgetlength(r, i, k)));
      }
    }
    rows->rows.push_back(std::move(row));
  }
  const char* affected = PQcmdTuples(const_cast<PGresult*>(r));
  rows->affected = affected && *affected ? std::atoll(affected) : 0;
}

std::vector<const char*> ParamPointers(const std::vector<DbValue>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  return values;
}

}  // namespace

DbSession::~DbSession() {
  if (conn_) PQfinish(conn_);
}

int DbSession::backend_pid() const { return conn_ ? PQbackendPID(conn_) : 0; }

bool DbSession::lost() const { return conn_ != nullptr && PQstatus(conn_) != CONNECTION_OK; }

DbStatus DbSession::Connect(const ConnectSettings& s) {
  if (conn_) {
    PQfinish(conn_);
    conn_ = nullptr;
  }
  prepared_.clear();
  settings_ = s;
  // Later keywords override what an expanded URI says, so the account given here wins
  // over a user in the URI; a time-out given in the URI wins over the default one.
  const char* keys[] = {"connect_timeout",
                        IsUri(s.target) ? "dbname" : "service",
                        "user",
                        "password",
                        "application_name",
                        nullptr};
  const char* values[] = {
      "10",   s.target.c_str(), s.user.c_str(), s.password.c_str(), s.application_name.c_str(),
      nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 1);
  if (conn == nullptr) return DbStatus{kDbLostConnection, "sem memoria para a conexao"};
  if (PQstatus(conn) != CONNECTION_OK) {
    DbStatus st{kDbLostConnection, Cut(PQerrorMessage(conn))};
    PQfinish(conn);
    return st;
  }
  // Notices ("there is no transaction in progress" after a ROLLBACK or COMMIT that had
  // nothing to do) are not errors; they would only clutter the console.
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  conn_ = conn;
  return DbStatus{};
}

DbStatus DbSession::StatusOf(const void* result) const {
  const PGresult* r = static_cast<const PGresult*>(result);
  ExecStatusType t = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (t == PGRES_COMMAND_OK || t == PGRES_TUPLES_OK) return DbStatus{};
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  std::string message;
  if (state && primary) {
    message = std::string(state) + ": " + primary;
  } else {
    message = PQerrorMessage(conn_);
  }
  int32_t code = kDbOtherError;
  if (PQstatus(conn_) != CONNECTION_OK || state == nullptr || strncmp(state, "08", 2) == 0) {
    code = kDbLostConnection;
  } else if (strcmp(state, "22007") == 0 || strcmp(state, "22008") == 0) {
    code = kDbDateError;
  }
  return DbStatus{code, Cut(message)};
}

DbStatus DbSession::Exec(const std::string& sql, const std::vector<DbValue>& params, DbRows* rows) {
  if (!conn_) return DbStatus{kDbLostConnection, "sessao nao conectada"};
  std::vector<const char*> values = ParamPointers(params);
  ResultGuard g{PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                             values.data(), nullptr, nullptr, 0)};
  DbStatus st = StatusOf(g.r);
  if (st.ok() && rows) ReadRows(g.r, rows);
  return st;
}

DbStatus DbSession::ExecPrepared(const std::string& name, const std::string& sql,
                                 const std::vector<DbValue>& params, DbRows* rows) {
  if (!conn_) return DbStatus{kDbLostConnection, "sessao nao conectada"};
  if (!prepared_.count(name)) {
    ResultGuard g{PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr)};
    DbStatus st = StatusOf(g.r);
    if (!st.ok()) return st;
    prepared_.insert(name);
  }
  std::vector<const char*> values = ParamPointers(params);
  ResultGuard g{PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(),
                               nullptr, nullptr, 0)};
  DbStatus st = StatusOf(g.r);
  if (st.ok() && rows) ReadRows(g.r, rows);
  return st;
}

DbStatus DbSession::Commit() { return Exec("COMMIT"); }

DbStatus DbSession::Begin(std::string* xid) {
  if (!conn_) return DbStatus{kDbLostConnection, "sessao nao conectada"};
  // Two statements in one simple query: the transaction BEGIN opens goes on after it, and
  // the result is the last statement's.
  ResultGuard g{PQexec(conn_, "BEGIN; SELECT txid_current()")};
  DbStatus st = StatusOf(g.r);
  if (!st.ok()) return st;
  DbRows rows;
  ReadRows(g.r, &rows);
  if (rows.rows.size() != 1 || !rows.rows[0][0]) {
    return DbStatus{kDbOtherError, "sem identificador da transacao"};
  }
  *xid = *rows.rows[0][0];
  return st;
}

DbSession::Outcome DbSession::OutcomeOf(const std::string& xid) const {
  DbSession check;
  if (!check.Connect(settings_).ok()) return Outcome::kUnknown;
  // The ended session's backend may still be finishing the transaction: "in progress"
  // turns into committed or aborted once it has.
  for (int i = 0; i < 100; ++i) {
    DbRows rows;
    if (!check.Exec("SELECT txid_status($1::bigint)", {xid}, &rows).ok() || rows.rows.size() != 1) {
      return Outcome::kUnknown;
    }
    const DbValue& status = rows.rows[0][0];
    if (status == "committed") return Outcome::kCommitted;
    if (status != "in progress") return Outcome::kAborted;  // aborted, or never written
    usleep(20 * 1000);
  }
  return Outcome::kUnknown;
}

DbStatus DbSession::RollbackAndDisconnect() {
  if (!conn_) return DbStatus{};
  DbStatus st = Exec("ROLLBACK");
  PQfinish(conn_);
  conn_ = nullptr;
  prepared_.clear();
  return st;
}

}  // namespace vonel
