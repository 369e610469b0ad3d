#include "server/db/operation.h"

#include <string>

#include "server/log/operator_log.h"

namespace vonel {

namespace {

bool IsDataError(int32_t code) { return code >= -1899 && code <= -1800; }

// A transaction's COMMIT whose answer is lost with the connection may have committed all
// the same; retried blindly, a passage stored would be stored twice. The transaction's id
// is taken first, and such a COMMIT is settled by asking the database what became of it.
DbStatus RunBlock(const OperationSpec& op, DbSession& session, const Block& block) {
  if (!op.transaction) return block(session);
  std::string xid;
  DbStatus st = session.Begin(&xid);
  if (!st.ok()) {
    if (session.connected() && !session.lost()) session.Exec("ROLLBACK");
    return st;
  }
  st = block(session);
  if (st.ok()) {
    st = session.Exec("COMMIT");
    if (!st.ok() && session.lost() && session.OutcomeOf(xid) == DbSession::Outcome::kCommitted) {
      LogLine("%s: gravado, embora a conexao tenha caido antes da confirmacao (%s)", op.name,
              st.message.c_str());
      return DbStatus{};
    }
  }
  if (!st.ok()) session.Exec("ROLLBACK");  // may fail too on a lost session: nothing to undo
  return st;
}

// What a database error leaves: whether it is counted, the context state, the result.
struct ErrorEffect {
  bool count;
  ContextState state;
  int32_t result;
};

ErrorEffect EffectOf(const OperationSpec& op, const DbStatus& st) {
  if (op.marks & kMarkF) return {false, ContextState::kFree, st.code};
  bool count = !(op.marks & kMarkC);
  switch (op.on_error) {
    case OnError::kDataErrorAsIs:
      if (IsDataError(st.code)) return {false, ContextState::kFree, st.code};
      return {count, ContextState::kFree, -1};
    case OnError::kStatus:
      return {count, ContextState::kSuspect, st.code};
    case OnError::kZero:
      return {count, ContextState::kSuspect, 0};
    case OnError::kMinusOne:
      break;
  }
  return {count, ContextState::kSuspect, -1};
}

}  // namespace

void LogOperationError(const OperationSpec& op, int nt, const DbStatus& st) {
  std::string line = op.error.text;
  if (op.error.arg == ErrorArg::kNt) line += std::to_string(nt);
  if (op.error.arg == ErrorArg::kStatus) line += std::to_string(st.code);
  LogDbError("%s", line.c_str());
  LogDbError("%s", st.message.c_str());
}

int BorrowContext(const OperationSpec& op, int nt, OpOutcome* out) {
  *out = OpOutcome{};
  if (!(op.marks & kMarkE) && DbFailingFast()) {
    out->result = -1;
    return 0;
  }
  int j = -1;
  for (int attempt = 0; attempt < op.attempts && j < 0; ++attempt) j = Pool().TakeContext(nt);
  if (j < 0) j = Pool().WaitForContext(nt);
  if (op.context_line.before_context) {
    std::string line;
    if (op.context_line.before_nt) line = op.context_line.before_nt + std::to_string(nt);
    line += op.context_line.before_context + std::to_string(j);
    LogLine("%s", line.c_str());
  }
  if (j < 1) {
    LogLine("sem contexto livre em %s, nt = %d", op.name, nt);
    out->no_context = true;
    out->result = op.no_context;
    return 0;
  }
  out->context = j;
  return j;
}

bool RunKeepingContext(const OperationSpec& op, int nt, int j, const Block& block, OpOutcome* out) {
  out->context = j;
  DbStatus st = RunBlock(op, Pool().session(j), block);
  if (st.ok()) {
    out->ran = true;
    return true;
  }
  LogOperationError(op, nt, st);
  ErrorEffect e = EffectOf(op, st);
  if (e.count) CountDbFailure();
  Pool().ReleaseContext(j, e.state);
  out->ran = false;
  out->result = e.result;
  return false;
}

void RunOnContext(const OperationSpec& op, int nt, int j, const Block& block, OpOutcome* out) {
  if (!RunKeepingContext(op, nt, j, block, out)) return;
  // A call that succeeded on a connection lost at its end (its COMMIT settled on another)
  // leaves the context for the supervision to reopen, not to the next caller to fail on.
  Pool().ReleaseContext(j, Pool().session(j).lost() ? ContextState::kSuspect : ContextState::kFree);
  if (!(op.marks & kMarkR)) CountDbSuccess();
}

OpOutcome RunOperation(const OperationSpec& op, int nt, const Block& block) {
  OpOutcome out;
  int j = BorrowContext(op, nt, &out);
  if (j > 0) RunOnContext(op, nt, j, block, &out);
  return out;
}

OpOutcome RunOnSession(const OperationSpec& op, int nt, DbSession& session, const Block& block) {
  OpOutcome out;
  if (!(op.marks & kMarkE) && DbFailingFast()) {
    out.result = -1;
    return out;
  }
  DbStatus st = RunBlock(op, session, block);
  if (st.ok()) {
    if (!(op.marks & kMarkR)) CountDbSuccess();
    out.ran = true;
    return out;
  }
  LogOperationError(op, nt, st);
  ErrorEffect e = EffectOf(op, st);
  if (e.count) CountDbFailure();
  out.result = e.result;
  return out;
}

}  // namespace vonel
