// The borrower routine shared by every operation of the catalogue.
//
// An operation is a named block of one or more calls (db_call.h) run on a database
// context. The standard shape:
//
//   1. DbErrorCount >= 2: return -1 at once, touching nothing.
//   2. TakeContext up to `attempts` times; none free: log "sem contexto livre em <name>,
//      nt = <nt>" and return the operation's no-context result.
//   3. Run the block. A database error: log the operation's error line and the
//      database's message as error lines, count the failure, give the context back
//      Suspect and return -1.
//   4. Give the context back Free, reset DbErrorCount, and let the operation handle its
//      outputs and compute its result.
//
// The marks of an operation change that shape:
//
//   E  no DbErrorCount check on entry
//   C  a database error leaves DbErrorCount unchanged
//   R  success does not reset DbErrorCount
//   F  a database error gives the context back Free, leaves DbErrorCount unchanged and
//      returns the database status (negative)
//
// and `on_error` picks what other database errors return.
//
//   Call c(calls::sqlcons_term_fer_tcp418);   // catalogue_calls.h
//   c.Set("cEnd_Ip", end_ip); ...
//   OpOutcome out = RunOperation(ops::cons_terminal, nt, RunCall(c));  // catalogue_ops.h
//   if (!out.ran) return out.result;   // nothing ran or it failed: result is final
//   ... outputs of c, result ...
#pragma once

#include <cstdint>
#include <functional>

#include "server/db/context_pool.h"
#include "server/db/db_call.h"
#include "server/db/db_session.h"

namespace vonel {

inline constexpr uint8_t kMarkE = 1;  // no DbErrorCount check on entry
inline constexpr uint8_t kMarkC = 2;  // a database error leaves DbErrorCount unchanged
inline constexpr uint8_t kMarkR = 4;  // success does not reset DbErrorCount
inline constexpr uint8_t kMarkF = 8;  // database error: context Free, status returned

enum class OnError : uint8_t {
  kMinusOne,       // -1
  kStatus,         // the database status (negative)
  kZero,           // 0
  kDataErrorAsIs,  // context Free; a status in -1899..-1800 is returned as it is and not
                   // counted; any other error is counted and returns -1
};

// A line logged as text followed by a number: {"olha_pend_on >> nt = ", ", nInd = "}
// gives "olha_pend_on >> nt = 5, nInd = 2". A null part is left out.
struct ContextLine {
  const char* before_nt = nullptr;
  const char* before_context = nullptr;
};

// An error line: the text, then optionally a number.
enum class ErrorArg : uint8_t { kNone, kNt, kStatus };
struct ErrorLine {
  const char* text = "";
  ErrorArg arg = ErrorArg::kNone;
};

struct OperationSpec {
  const char* name = "";    // logged name
  int attempts = 1;         // TakeContext attempts (0: runs on a fixed context)
  uint8_t marks = 0;        // kMarkE | kMarkC | kMarkR | kMarkF
  int32_t no_context = -1;  // result when no context is free
  ErrorLine error;          // logged on a database error
  OnError on_error = OnError::kMinusOne;
  ContextLine context_line;  // logged after borrowing, when it has text
  bool transaction = false;  // the block ends in COMMIT: all of it in one transaction
};

struct OpOutcome {
  bool ran = false;         // the block ran without a database error
  bool no_context = false;  // no context was free
  int32_t result = 0;       // the operation's result when it did not run
  int context = 0;          // the context it ran on (already given back)
};

using Block = std::function<DbStatus(DbSession&)>;

// The block of an operation that is one call.
inline Block RunCall(Call& c) {
  return [&c](DbSession& s) { return c.Run(s); };
}

// Runs `block` on a context borrowed from the process pool for terminal nt, following
// the standard shape and the operation's marks. When `ran` is true the context is back Free
// and DbErrorCount was reset (unless R); the caller then handles the outputs.
OpOutcome RunOperation(const OperationSpec& op, int nt, const Block& block);

// The parts of RunOperation, for the operations that hand their context on (the
// template query gives back a context its caller borrowed).
//
// Steps 1 and 2: 0 < context on success; otherwise `out` holds the final outcome.
int BorrowContext(const OperationSpec& op, int nt, OpOutcome* out);
// Runs the block (inside a transaction when the operation asks) on context j and gives
// the context back as steps 3 and 4 say. `out` receives the outcome.
void RunOnContext(const OperationSpec& op, int nt, int j, const Block& block, OpOutcome* out);
// As RunOnContext, but a block that succeeds leaves context j lent (Busy) and
// DbErrorCount as it is: the caller goes on with the same context and gives it back.
// A failed block gives it back as step 3 says. Returns out->ran.
bool RunKeepingContext(const OperationSpec& op, int nt, int j, const Block& block, OpOutcome* out);

// The same shape on a session that is not lent (a fixed context): no borrowing and no
// context state; marks and error handling as above.
OpOutcome RunOnSession(const OperationSpec& op, int nt, DbSession& session, const Block& block);

// Logs the operation's error line and the database's message text as error lines.
void LogOperationError(const OperationSpec& op, int nt, const DbStatus& st);

}  // namespace vonel
