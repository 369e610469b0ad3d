#include "admin/connection.h"

#include <libpq-fe.h>
#include <sybdb.h>
#include <sybfront.h>

#include <string_view>

namespace vonel::keyward {

namespace {

// Client messages end in a line break and may span lines; a message box shows
// one paragraph.
std::string OneLine(std::string_view text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (c == '\n' || c == '\r' || c == '\t') {
      blank = !out.empty();
      continue;
    }
    if (blank && !out.empty() && out.back() != ' ') out += ' ';
    blank = false;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// db-lib reports through process-wide callbacks; the text of the log-on in
// progress is gathered here (single-threaded tool).
std::string* tds_messages = nullptr;

void AddTdsMessage(const char* text) {
  if (tds_messages == nullptr || text == nullptr || *text == '\0') return;
  if (!tds_messages->empty()) *tds_messages += " ";
  *tds_messages += OneLine(text);
}

int TdsError(DBPROCESS*, int, int, int, char* dberrstr, char* oserrstr) {
  AddTdsMessage(dberrstr);
  if (oserrstr != nullptr && *oserrstr != '\0') {
    AddTdsMessage((std::string("(") + oserrstr + ")").c_str());
  }
  return INT_CANCEL;
}

int TdsMessage(DBPROCESS*, DBINT, int, int severity, char* msgtext, char*, char*, int) {
  // Severity 10 and below are informational ("Changed database context").
  if (severity > 10) AddTdsMessage(msgtext);
  return 0;
}

bool TdsInit() {
  static const bool ok = [] {
    if (dbinit() == FAIL) return false;
    // Without handlers db-lib prints to stderr, over the forms.
    dberrhandle(TdsError);
    dbmsghandle(TdsMessage);
    return true;
  }();
  return ok;
}

constexpr char kNoPasswordFile[] = "/dev/null/none";

}  // namespace

int32_t Connection::Open(const SessionData& session, std::string* error) {
  Close();
  switch (session.kind) {
    case ParamFileKind::kOracle:
      return OpenPostgres(session, error);
    case ParamFileKind::kSqlServer:
      return OpenSqlServer(session, error);
    case ParamFileKind::kNone:
      break;
  }
  *error = "Arquivo Param.txt ou Ssvrpar.txt não encontrado";
  return -1;
}

int32_t Connection::OpenPostgres(const SessionData& session, std::string* error) {
  const std::string timeout = std::to_string(kLogonTimeoutSeconds);
  // Keywords are applied in order: what the target (a URI or service) names
  // may override the time-out, and the typed user and password override the
  // target's. The password file is never read, so only what was typed is
  // offered (an empty password stays empty); it is named by a path that
  // cannot exist, which libpq skips without a word (a real file that is not
  // one would draw a warning on stderr, over the forms).
  const char* keys[] = {"connect_timeout", "passfile",         "dbname", "user",
                        "password",        "application_name", nullptr};
  const char* values[] = {timeout.c_str(),
                          kNoPasswordFile,
                          session.server.c_str(),
                          session.user.c_str(),
                          session.password.c_str(),
                          "Keyward",
                          nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, /*expand_dbname=*/1);
  if (conn == nullptr) {
    *error = "sem memória para a conexão";
    return -1;
  }
  if (PQstatus(conn) != CONNECTION_OK) {
    *error = OneLine(PQerrorMessage(conn));
    PQfinish(conn);
    return -1;
  }
  pg_ = conn;
  return 0;
}

int32_t Connection::OpenSqlServer(const SessionData& session, std::string* error) {
  if (!TdsInit()) {
    *error = "FreeTDS: dbinit falhou";
    return -1;
  }
  std::string messages;
  tds_messages = &messages;
  LOGINREC* login = dblogin();
  DBPROCESS* proc = nullptr;
  if (login != nullptr) {
    DBSETLUSER(login, session.user.c_str());
    DBSETLPWD(login, session.password.c_str());
    DBSETLAPP(login, "Keyward");
    if (!session.database.empty()) DBSETLDBNAME(login, session.database.c_str());
    dbsetlogintime(kLogonTimeoutSeconds);
    proc = dbopen(login, session.server.c_str());
    dbloginfree(login);
  }
  tds_messages = nullptr;
  if (proc == nullptr) {
    *error = messages.empty() ? std::string("FreeTDS: falha na conexão") : messages;
    return -1;
  }
  tds_ = proc;
  return 0;
}

void Connection::Close() {
  if (pg_ != nullptr) PQfinish(static_cast<PGconn*>(pg_));
  if (tds_ != nullptr) dbclose(static_cast<DBPROCESS*>(tds_));
  pg_ = nullptr;
  tds_ = nullptr;
}

}  // namespace vonel::keyward
