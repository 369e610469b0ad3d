#include "server/db/context_pool.h"

#include <libpq-fe.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "server/log/operator_log.h"

namespace vonel {

std::atomic<uint32_t> DbErrorCount{0};

void CountDbFailure() { DbErrorCount.fetch_add(1, std::memory_order_relaxed); }
void CountDbSuccess() { DbErrorCount.store(0, std::memory_order_relaxed); }

namespace {
ContextPool* process_pool = nullptr;
}  // namespace

ContextPool& Pool() { return *process_pool; }
void SetPool(ContextPool* pool) { process_pool = pool; }

DbContext::DbContext(int j)
    : hand_out("hMut" + std::to_string(j)),
      attach("gMut" + std::to_string(j)),
      supervision("xMut" + std::to_string(j)) {}

ContextPool::ContextPool(PoolSettings settings) : settings_(std::move(settings)) {
  if (settings_.contexts < 1) settings_.contexts = 1;
  for (int j = 1; j <= settings_.contexts; ++j) contexts_.push_back(std::make_unique<DbContext>(j));
  for (int k = 0; k < settings_.logon_slots; ++k) gate_.push_back(std::make_unique<GateSlot>(k));
}

ContextPool::~ContextPool() = default;

int ContextPool::HomeContext(int nt) const {
  int h = (nt + 1) % settings_.contexts;
  return h == 0 ? settings_.contexts : h;
}

uint32_t ContextPool::users(int j) {
  DbContext& c = context(j);
  MutexLock lock(&c.users_mu);
  return c.users;
}

void ContextPool::SetAccounts(std::string main_user, std::string main_password,
                              std::string second_user, std::string second_password) {
  settings_.main_user = std::move(main_user);
  settings_.main_password = std::move(main_password);
  settings_.second_user = std::move(second_user);
  settings_.second_password = std::move(second_password);
}

int32_t ContextPool::AllocateContexts() {
  if (!PQisthreadsafe()) {
    LogDbError("Erro em alocacao de multthreads");
    LogDbError("biblioteca do banco de dados sem suporte a threads");
    return -1;
  }
  for (auto& c : contexts_) {
    c->state.store(ContextState::kClosed);
    c->session_id.store(0);
  }
  return 0;
}

int32_t ContextPool::OpenSession(Account account, int context) {
  if (DbFailingFast()) return -1;
  ConnectSettings cs;
  cs.target = settings_.target;
  cs.application_name = settings_.connection_name;
  DbSession* session = nullptr;
  if (account == Account::kMain) {
    if (context < 1 || context > settings_.contexts) {
      CountDbFailure();
      return -1;
    }
    session = &this->session(context);
    cs.user = settings_.main_user;
    cs.password = settings_.main_password;
  } else {
    if (context < 0 || context > 2) {
      CountDbFailure();
      return -1;
    }
    session = &fixed_[context];
    cs.user = settings_.second_user;
    cs.password = settings_.second_password;
  }
  const char* prefix = account == Account::kMain ? "nodar " : "causu ";

  DbStatus st = session->Connect(cs);
  int32_t result = 1;
  if (st.ok() && account == Account::kMain) {
    DbRows rows;
    st = session->Exec("SELECT * FROM sqlident_conex($1)", {settings_.main_user}, &rows);
    if (st.ok()) {
      if (rows.rows.size() == 1 && !rows.rows[0].empty() && rows.rows[0][0]) {
        result = std::atoi(rows.rows[0][0]->c_str());
      } else {
        st = DbStatus{kDbOtherError, "sqlident_conex sem resultado"};
      }
    }
  }
  if (!st.ok()) {
    LogDbError("%s>>> PROBLEMAS NA CONEXAO !!! :", prefix);
    LogDbError("%s", st.message.c_str());
    CountDbFailure();
    return st.code;
  }
  CountDbSuccess();
  return result;
}

int32_t ContextPool::OpenTerminalSession(int j) {
  LogLine("\n\n Tentando se conectar ... ");
  int32_t r = OpenSession(Account::kMain, j);
  if (r < 0) {
    LogLine(" >>> ERRO NA CONEXAO :");
    LogDbError(" >>> ERRO NA CONEXAO :");
  }
  return r;
}

int32_t ContextPool::AttachTerminal(int nt) {
  int h = HomeContext(nt);
  DbContext& c = context(h);
  if (!c.attach.Lock(100)) return -5;
  // A closed session is opened by this thread alone: it takes the context the way a
  // borrower does (Busy), so that neither the supervision nor another borrower touches the
  // session while it connects.
  bool open = false;
  if (c.hand_out.Lock(NamedMutex::kInfinite)) {
    if (c.state.load() == ContextState::kClosed) {
      c.state.store(ContextState::kBusy);
      open = true;
    }
    c.hand_out.Unlock();
  }
  int32_t r = 1;
  if (open) {
    r = OpenTerminalSession(h);
    if (r > 0) c.session_id.store(r);
    if (r <= 0) {
      c.state.store(ContextState::kClosed);
      c.attach.Unlock();
      return r;
    }
  }
  {
    MutexLock lock(&c.users_mu);
    ++c.users;
  }
  if (open) c.state.store(ContextState::kFree);
  c.attach.Unlock();
  return r;
}

bool ContextPool::DetachTerminal(int nt) {
  if (nt == kDetachFixedContexts) {
    for (int k = 0; k < 3; ++k) {
      DbStatus st = fixed_[k].RollbackAndDisconnect();
      if (!st.ok()) {
        LogDbError(" >>> PROBLEMAS NA DESCONEXAO !!! : nt %d", nt);
        LogDbError("%s", st.message.c_str());
        return false;
      }
    }
    return true;
  }

  int h = HomeContext(nt);
  DbContext& c = context(h);
  c.hand_out.LockNoLimit();
  {
    MutexLock lock(&c.users_mu);
    if (c.users > 0) --c.users;
    if (c.users > 0) {
      LogLine("Não vai desconectar nt = %d", nt);
      c.hand_out.Unlock();
      return true;
    }
  }
  // In a shared pool the home context may be lent to another terminal's call right now;
  // its session must not be closed under that call. Calls are short: wait for the
  // borrower to give it back. While the hand-out lock is held nobody can take it again.
  c.closing.store(true);
  while (c.state.load() == ContextState::kBusy) {
    c.hand_out.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    c.hand_out.LockNoLimit();
  }
  c.closing.store(false);
  {
    // Another terminal may have attached while we waited: it keeps the session.
    MutexLock lock(&c.users_mu);
    if (c.users > 0) {
      c.hand_out.Unlock();
      return true;
    }
  }
  DbStatus st = c.session.RollbackAndDisconnect();
  if (st.ok()) {
    c.state.store(ContextState::kClosed);
    c.session_id.store(0);
    LogLine("Desconectando do BANCO");
    c.hand_out.Unlock();
    return true;
  }
  LogDbError(" >>> PROBLEMAS NA DESCONEXAO !!! : nt %d, nSid = %d", nt, c.session_id.load());
  LogDbError("%s", st.message.c_str());
  if (nt == settings_.table_size) {
    LogDbError(" >>> PROBLEMAS NA DESCONEXAO !!! : nt %d", nt);
    LogDbError("%s", st.message.c_str());
  } else {
    CountDbFailure();
    c.state.store(ContextState::kSuspect);
  }
  c.hand_out.Unlock();
  return false;
}

bool ContextPool::TakeIfFree(int j, int wait_ms) {
  DbContext& c = context(j);
  if (!c.hand_out.Lock(wait_ms)) return false;
  bool taken = false;
  if (c.state.load() == ContextState::kFree) {
    c.state.store(ContextState::kBusy);
    taken = true;
  }
  c.hand_out.Unlock();
  return taken;
}

int32_t ContextPool::TakeContext(int nt) {
  int h = HomeContext(nt);
  if (TakeIfFree(h, 100)) return h;
  int m = settings_.contexts;
  if (m == 1 || settings_.dedicated) return -1;
  // The search runs away from the home context in one direction only, towards the end
  // of the pool that has more contexts, and never wraps.
  if (h > m / 2) {
    for (int j = h - 1; j >= 1; --j) {
      if (TakeIfFree(j, 1)) return j;
    }
  } else {
    for (int j = h + 1; j <= m; ++j) {
      if (TakeIfFree(j, 1)) return j;
    }
  }
  return -1;
}

int32_t ContextPool::WaitForContext(int nt) {
  if (settings_.dedicated || settings_.context_wait_ms <= 0) return -1;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.context_wait_ms);
  ContextWaiter me;
  {
    MutexLock lock(&waiters_mu_);
    waiters_.push_back(&me);
    waiting_.fetch_add(1);
  }
  // A context given back between the caller's search and the queueing above was not
  // handed over: look once more.
  int32_t j = TakeContext(nt);
  int32_t extra = 0;
  {
    MutexLock lock(&waiters_mu_);
    while (j < 0 && me.granted == 0) {
      if (!me.cv.WaitUntil(&waiters_mu_, deadline) && me.granted == 0) break;
    }
    if (me.granted != 0) {
      // Handed a context, and so taken off the queue by the giver. One found meanwhile
      // as well makes the second go back.
      if (j > 0) {
        extra = me.granted;
      } else {
        j = me.granted;
      }
    } else {
      for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
        if (*it == &me) {
          waiters_.erase(it);
          waiting_.fetch_sub(1);
          break;
        }
      }
    }
  }
  if (extra > 0) ReleaseContext(extra, ContextState::kFree);
  return j;
}

bool ContextPool::HandToWaiter(int j) {
  MutexLock lock(&waiters_mu_);
  if (waiters_.empty()) return false;
  // Taken back the way any borrower takes it, so that a supervision or a detach that
  // holds the context keeps it.
  if (!TakeIfFree(j, 0)) return false;
  ContextWaiter* w = waiters_.front();
  waiters_.pop_front();
  waiting_.fetch_sub(1);
  w->granted = j;
  w->cv.Signal();
  return true;
}

void ContextPool::ReleaseContext(int j, ContextState state) {
  DbContext& c = context(j);
  c.state.store(state);
  // The store comes first: a call that queues itself after it sees the context free in
  // its own search, one that queued before is seen here.
  if (state == ContextState::kFree && waiting_.load() > 0 && !c.closing.load()) HandToWaiter(j);
}

int32_t ContextPool::CheckSession(int j) {
  // 0 is the collector-status context, which has no record of its own.
  if (j == 0) return CheckSession(FixedContext::kStatus);
  DbSession& s = session(j);
  DbStatus st = s.connected() ? s.Commit() : DbStatus{kDbLostConnection, "sessao fechada"};
  if (st.ok()) return 1;
  LogDbError(" >>> PROBLEMAS NA VERIF DE CONEXAO user  : %d", j);
  LogDbError("%s", st.message.c_str());
  return 0;
}

int32_t ContextPool::CheckSession(FixedContext fixed) {
  DbSession& s = fixed_session(fixed);
  DbStatus st = s.connected() ? s.Commit() : DbStatus{kDbLostConnection, "sessao fechada"};
  if (st.ok()) return 1;
  LogDbError(" >>> PROBLEMAS NA VERIFICACAO DE CONEXAO !!! causu: %d", static_cast<int>(fixed));
  LogDbError("%s", st.message.c_str());
  return 0;
}

void ContextPool::Fecha_CONEXAO(int j) {
  DbStatus st = session(j).RollbackAndDisconnect();
  if (st.ok()) {
    LogLine("Desconectando do BANCO");
    return;
  }
  LogDbError(" >>> PROBLEMAS NA Fecha_CONEXAO contexto %d:", j);
  LogDbError("%s", st.message.c_str());
  CountDbFailure();
}

void ContextPool::SuperviseContexts() {
  for (int j = 1; j <= settings_.contexts; ++j) {
    DbContext& c = context(j);
    if (!c.supervision.Lock(1)) continue;
    // A suspect session is checked and repaired by this thread alone: it takes the
    // context as a borrower does (Busy), so that a terminal's detach or attach, which
    // close or open the same session, wait until it has done.
    bool repair = false;
    if (c.hand_out.Lock(1)) {
      if (c.state.load() == ContextState::kSuspect) {
        c.state.store(ContextState::kBusy);
        repair = true;
      }
      c.hand_out.Unlock();
    }
    if (repair) c.state.store(Repair(j));
    if (c.hand_out.Lock(1)) {
      if (c.state.load() == ContextState::kClosed) {
        MutexLock lock(&c.users_mu);
        if (c.users > 0) c.state.store(ContextState::kSuspect);
      }
      c.hand_out.Unlock();
    }
    c.supervision.Unlock();
  }
}

ContextState ContextPool::Repair(int j) {
  DbContext& c = context(j);
  if (CheckSession(j) == 1) return ContextState::kFree;
  uint32_t users;
  {
    MutexLock lock(&c.users_mu);
    users = c.users;
  }
  if (users == 0) {
    Fecha_CONEXAO(j);
    return ContextState::kClosed;
  }
  int32_t r = OpenTerminalSession(j);
  if (r <= 0) return ContextState::kClosed;
  c.session_id.store(r);
  return ContextState::kFree;
}

// A gate slot stays taken from the acquire to the release, across the two calls: the
// lock analysis cannot follow that, so these two are left out of it.
int ContextPool::LogonGateAcquire() NO_THREAD_SAFETY_ANALYSIS {
  int64_t now = ProcessClock().WallSeconds();
  for (size_t k = 0; k < gate_.size(); ++k) {
    GateSlot& slot = *gate_[k];
    if (!slot.mutex.Lock(0)) continue;
    LogLine("xsemaf_conex em cont = %d", static_cast<int>(k));
    // A clock that went back must not lock a slot for good.
    if (now < slot.last_release || now >= slot.last_release + settings_.logon_spacing_s) {
      return static_cast<int>(k) + 1;
    }
    slot.mutex.Unlock();
  }
  return 0;
}

void ContextPool::LogonGateRelease(int slot) NO_THREAD_SAFETY_ANALYSIS {
  if (slot < 1 || slot > static_cast<int>(gate_.size())) return;
  GateSlot& s = *gate_[slot - 1];
  s.last_release = ProcessClock().WallSeconds();
  s.mutex.Unlock();
}

}  // namespace vonel
