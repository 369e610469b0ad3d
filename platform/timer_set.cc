/*
 * Each timer lives in timers_ by id and in by_deadline_ as a (deadline, id) pair, and every change
 * made under mu_ updates both so they stay in step. Routines run with mu_ released, so a routine
 * may call Set or Kill, and the generation that Set gives each timer lets RunDue skip one that an
 * earlier routine restarted.
 */
#include "platform/timer_set.h"

#include <algorithm>
#include <vector>

namespace vonel {

TimerSet::TimerSet(Clock& clock, std::function<void()> wake)
    : clock_(clock), wake_(std::move(wake)) {}

void TimerSet::Set(uint32_t id, int64_t period_ms, Routine routine, int64_t first_ms) {
  period_ms = std::max<int64_t>(period_ms, 1);
  // Example: period 0 becomes 1; first_ms -1 gives the first expiry after that 1 ms period, and
  // first_ms 0 gives 1.
  const int64_t first = first_ms < 0 ? period_ms : std::max<int64_t>(first_ms, 1);
  {
    MutexLock lock(&mu_);
    auto it = timers_.find(id);
    // The old pair must leave the set before the new deadline goes in, or a stale entry would stay
    // behind.
    if (it != timers_.end()) by_deadline_.erase({it->second.deadline, id});
    const int64_t deadline = clock_.NowMs() + first;
    timers_[id] = Timer{period_ms, deadline, next_generation_++,
                        std::make_shared<const Routine>(std::move(routine))};
    by_deadline_.insert({deadline, id});
  }
  if (wake_) wake_();
}

bool TimerSet::Kill(uint32_t id) {
  MutexLock lock(&mu_);
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  by_deadline_.erase({it->second.deadline, id});
  timers_.erase(it);
  return true;
}

bool TimerSet::IsSet(uint32_t id) const {
  MutexLock lock(&mu_);
  return timers_.count(id) > 0;
}

size_t TimerSet::size() const {
  MutexLock lock(&mu_);
  return timers_.size();
}

int64_t TimerSet::NextDeadline() const {
  MutexLock lock(&mu_);
  return by_deadline_.empty() ? kNoDeadline : by_deadline_.begin()->first;
}

std::shared_ptr<const TimerSet::Routine> TimerSet::Rearm(std::map<uint32_t, Timer>::iterator it,
                                                         int64_t now) {
  Timer& t = it->second;
  by_deadline_.erase({t.deadline, it->first});
  // Counting from now rather than from the old deadline means a late run shifts later expiries
  // instead of firing to catch up.
  t.deadline = now + t.period_ms;
  by_deadline_.insert({t.deadline, it->first});
  return t.routine;
}

int TimerSet::RunDue() {
  // Take what is due now, earliest first, then fire each one after checking that no
  // earlier routine killed or restarted it.
  struct Due {
    uint32_t id;
    uint64_t generation;
  };
  std::vector<Due> due;
  {
    MutexLock lock(&mu_);
    const int64_t now = clock_.NowMs();
    for (const auto& [deadline, id] : by_deadline_) {
      // by_deadline_ is ordered by deadline, so the first future deadline ends the scan.
      if (deadline > now) break;
      due.push_back(Due{id, timers_.at(id).generation});
    }
  }
  int fired = 0;
  for (const auto& [id, generation] : due) {
    std::shared_ptr<const Routine> routine;
    {
      MutexLock lock(&mu_);
      auto it = timers_.find(id);
      if (it == timers_.end() || it->second.generation != generation) continue;
      // The shared_ptr copy keeps the routine alive even if it kills or replaces its own timer
      // while it runs.
      routine = Rearm(it, clock_.NowMs());
    }
    ++fired;
    // An empty Routine is still re-armed and counted in fired.
    if (*routine) (*routine)(id);
  }
  return fired;
}

bool TimerSet::RunEarliestDue() {
  std::shared_ptr<const Routine> routine;
  uint32_t id = 0;
  {
    MutexLock lock(&mu_);
    const int64_t now = clock_.NowMs();
    if (by_deadline_.empty() || by_deadline_.begin()->first > now) return false;
    id = by_deadline_.begin()->second;
    routine = Rearm(timers_.find(id), now);
  }
  if (*routine) (*routine)(id);
  return true;
}

}  // namespace vonel
