// The pool of database contexts. Every database call of the server runs on a context:
// an independent session lent to one caller at a time.
//
//   StatusContext (fixed 0)   second account: collector status
//   contexts 1..M             main account: terminal work; terminal nt's home context is
//                             (nt + 1) mod M, 0 meaning M
//   PendingContext (fixed 1)  second account: commands and pending work
//   TemplateContext (fixed 2) second account: fingerprint templates
//
// Terminal threads attach to their home context when they start and detach when they
// end; each call borrows a context (TakeContext .. ReleaseContext); the supervisor heals
// contexts whose call failed. DbErrorCount counts consecutive failed calls; from 2 on
// every call fails at once so that a dead database is not hammered. LogonGate spreads
// the logons of a reconnecting crowd of terminals over time.
//
// Context states:  Closed -attach-> Free -take-> Busy -release-> Free | Suspect
//                  Suspect -supervisor-> Free | Closed;  Closed with users -> Suspect
//
// One owner at a time: a session is used only by the thread that took its context Busy
// under the hand-out lock "hMut" j (a borrower for one call, the attach that opens it,
// the supervision that checks or reopens it) or that holds that lock (the detach that
// closes it, which first waits for a Busy context to come back). So no two threads ever
// use one session at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/mutex.h"
#include "platform/named_mutex.h"
#include "server/db/db_session.h"

namespace vonel {

enum class ContextState : uint8_t { kClosed = 1, kFree = 3, kBusy = 4, kSuspect = 5 };
enum class Account { kMain, kSecond };
enum class FixedContext { kStatus = 0, kPending = 1, kTemplate = 2 };

// Consecutive failed database calls, process-wide. Exact counts under races do not
// matter, only the threshold of 2.
extern std::atomic<uint32_t> DbErrorCount;
inline constexpr uint32_t kDbErrorLimit = 2;
inline bool DbFailingFast() {
  return DbErrorCount.load(std::memory_order_relaxed) >= kDbErrorLimit;
}
void CountDbFailure();
void CountDbSuccess();

// The index DetachTerminal takes to close the three fixed contexts at the end.
inline constexpr int kDetachFixedContexts = 1400;

struct PoolSettings {
  int contexts = 1;             // M, at least 1
  bool dedicated = false;       // one context per terminal slot
  int table_size = 0;           // N, the number of terminal slots
  int logon_slots = 2;          // NSEMAF, 1..20
  int logon_spacing_s = 5;      // TEMPOSEMAF
  int context_wait_ms = 0;      // ESPERACONTEXTO: a shared pool's wait for a free context
  std::string target;           // ACESSO
  std::string connection_name;  // DATABASE
  std::string main_user, main_password;
  std::string second_user, second_password;
};

struct DbContext {
  explicit DbContext(int j);
  std::atomic<ContextState> state{ContextState::kClosed};
  std::atomic<int32_t> session_id{0};
  Mutex users_mu;
  uint32_t users GUARDED_BY(users_mu) = 0;
  NamedMutex hand_out;     // "hMut" j
  NamedMutex attach;       // "gMut" j
  NamedMutex supervision;  // "xMut" j
  // Set while a detach waits for the context to come back: it is then not handed on
  // from one waiting call to the next, so that the detach cannot be kept waiting.
  std::atomic<bool> closing{false};
  DbSession session;
};

class ContextPool {
 public:
  explicit ContextPool(PoolSettings settings);
  ~ContextPool();

  const PoolSettings& settings() const { return settings_; }
  int size() const { return settings_.contexts; }
  // The home context of terminal nt.
  int HomeContext(int nt) const;

  // The accounts, once the credential file was read; before any session is opened.
  void SetAccounts(std::string main_user, std::string main_password, std::string second_user,
                   std::string second_password);
  // Creates the unconnected contexts. 0, or -1 when the database client cannot be used
  // by several threads.
  int32_t AllocateContexts();
  // Main account: context j 1..M, returns the session identifier. Second account:
  // fixed context 0..2, returns 1. A negative status on failure.
  int32_t OpenSession(Account account, int context);
  // The main-account open of the terminal paths, with its operator lines.
  int32_t OpenTerminalSession(int j);
  int32_t AttachTerminal(int nt);
  bool DetachTerminal(int nt);
  int32_t TakeContext(int nt);
  // When TakeContext found nothing free in a shared pool: waits up to context_wait_ms for
  // the next context another call gives back (the calls that wait are served oldest
  // first, each with whichever context comes back). The context, or -1.
  int32_t WaitForContext(int nt);
  // A context given back Free goes straight to the oldest waiting call, if any.
  void ReleaseContext(int j, ContextState state);
  // Context j (0: the collector-status context).
  int32_t CheckSession(int j);
  int32_t CheckSession(FixedContext fixed);
  void Fecha_CONEXAO(int j);
  void SuperviseContexts();
  // Slot 1..NSEMAF, or 0 when no slot may be used now.
  int LogonGateAcquire();
  void LogonGateRelease(int slot);

  DbContext& context(int j) { return *contexts_.at(j - 1); }
  DbSession& session(int j) { return context(j).session; }
  DbSession& fixed_session(FixedContext fixed) { return fixed_[static_cast<int>(fixed)]; }
  ContextState state(int j) { return context(j).state.load(); }
  uint32_t users(int j);
  // Calls waiting in WaitForContext.
  int waiting() const { return waiting_.load(); }

 private:
  bool TakeIfFree(int j, int wait_ms);
  // Hands context j, just given back Free, to the oldest waiting call; false when none
  // waits or the context could not be taken back for it.
  bool HandToWaiter(int j);
  // The supervision of a suspect context it has taken: its state afterwards.
  ContextState Repair(int j);

  PoolSettings settings_;
  std::vector<std::unique_ptr<DbContext>> contexts_;
  DbSession fixed_[3];
  struct GateSlot {
    explicit GateSlot(int k) : mutex("sMut" + std::to_string(k)) {}
    NamedMutex mutex;
    int64_t last_release GUARDED_BY(mutex) = 0;
  };
  std::vector<std::unique_ptr<GateSlot>> gate_;

  // Calls waiting for a free context, oldest first. A waiter lives on its caller's stack;
  // whoever removes it from the queue under waiters_mu_ is the last to touch it but its
  // owner. `waiting_` mirrors the queue's size, so that a release that finds no waiter
  // takes no lock.
  struct ContextWaiter {
    CondVar cv;
    int granted = 0;  // the context handed over, under waiters_mu_
  };
  Mutex waiters_mu_;
  std::deque<ContextWaiter*> waiters_ GUARDED_BY(waiters_mu_);
  std::atomic<int> waiting_{0};
};

// The pool the server uses; set once at start-up.
ContextPool& Pool();
void SetPool(ContextPool* pool);

}  // namespace vonel
