#include "server/link/protocol_timers.h"

#include <memory>
#include <mutex>
#include <vector>

#include "server/link/link_messages.h"
#include "server/link/terminal_link.h"
#include "server/link/terminal_slot.h"
#include "server/startup/guard.h"
#include "server/startup/operator_log.h"

namespace vonel {

namespace {

LinkTimings timings;

// The handler record of each (slot, timer) pair: 0 consultation, 1 command.
struct TimerRecords {
  ExpiryRoutine routine[2] = {nullptr, nullptr};
};
// Never freed, like everything terminal threads use: they run until the process ends.
TimerRecords* records = nullptr;

// Which terminal thread (by serial number) owns each slot's tick.
struct TickOwners {
  std::mutex mu;
  std::vector<uint32_t> owner;  // guarded by mu
};
TickOwners& Ticks() {
  static TickOwners* ticks = new TickOwners;
  return *ticks;
}

int Which(int nt, int32_t index) { return index == ConsultaTimer(nt) ? 0 : 1; }

// A number that names an expiry routine in the log.
long RoutineNumber(ExpiryRoutine routine) {
  return static_cast<long>(reinterpret_cast<intptr_t>(routine));
}

// The common expiry procedure: one-shot behaviour, then the routine, then one more round
// of the thread's machines (the routine may have set a machine running).
void Expired(int nt, uint32_t id) {
  int32_t index = static_cast<int32_t>(id) - 1;
  ExpiryRoutine routine = records[nt].routine[Which(nt, index)];
  LogLine("Ocorreu Timeout idEvent %ld Ender-> %ld Nut->%d", static_cast<long>(id),
          RoutineNumber(routine), nt);
  StopTimer(nt, index);
  if (routine) routine(nt);
  if (auto& q = Slot(nt).own_queue) q->Post(kMsgTimer);
}

}  // namespace

void SetLinkTimings(const LinkTimings& t) { timings = t; }
const LinkTimings& GetLinkTimings() { return timings; }

void CreateTimerRecords(int slots) {
  delete[] records;  // a table made again (tests) replaces the one before
  records = new TimerRecords[static_cast<size_t>(slots)];
  std::lock_guard<std::mutex> lock(Ticks().mu);
  Ticks().owner.assign(static_cast<size_t>(slots), 0);
}

void StartTimer(int nt, int32_t index, int seconds, ExpiryRoutine routine) {
  records[nt].routine[Which(nt, index)] = routine;
  Slot(nt).own_queue->timers().Set(static_cast<uint32_t>(index) + 1, seconds * timings.second_ms,
                                   [nt](uint32_t id) { Expired(nt, id); });
}

void StopTimer(int nt, int32_t index) {
  uint32_t id = static_cast<uint32_t>(index) + 1;
  if (!Slot(nt).own_queue->timers().Kill(id)) {
    LogLine("Falha!!! Resetando Timer %d IdTimer %ld HandWin %ld", index, static_cast<long>(id),
            static_cast<long>(Slot(nt).thread_id));
  }
}

bool TimerRunning(int nt, int32_t index) {
  return Slot(nt).own_queue->timers().IsSet(static_cast<uint32_t>(index) + 1);
}

void StartTick(int nt) {
  TerminalSlot& s = Slot(nt);
  std::weak_ptr<MessageQueue> queue = s.own_queue;
  {
    std::lock_guard<std::mutex> lock(Ticks().mu);
    Ticks().owner[static_cast<size_t>(nt)] = s.thread_id;
    LinkLoop().timers().Set(static_cast<uint32_t>(kTickBase + nt), kTickSeconds * timings.second_ms,
                            [queue](uint32_t) {
                              RunGuarded("PRITimeoutProc", [&] {
                                if (auto q = queue.lock()) q->Post(kMsgTick);
                              });
                            });
  }
  LogLine("Setou Timeout");
}

void StopTick(int nt) {
  {
    std::lock_guard<std::mutex> lock(Ticks().mu);
    uint32_t& owner = Ticks().owner[static_cast<size_t>(nt)];
    if (owner == Slot(nt).thread_id) {
      LinkLoop().timers().Kill(static_cast<uint32_t>(kTickBase + nt));
      owner = 0;
    }
  }
  LogLine("Resetou Timeout");
}

}  // namespace vonel
