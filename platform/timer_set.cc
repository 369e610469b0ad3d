#include "platform/timer_set.h"

#include <algorithm>
#include <vector>

namespace vonel {

TimerSet::TimerSet(Clock& clock, std::function<void()> wake)
    : clock_(clock), wake_(std::move(wake)) {}

void TimerSet::Set(uint32_t id, int64_t period_ms, Routine routine) {
  period_ms = std::max<int64_t>(period_ms, 1);
  {
    MutexLock lock(&mu_);
    timers_[id] =
        Timer{period_ms, clock_.NowMs() + period_ms, next_generation_++, std::move(routine)};
  }
  if (wake_) wake_();
}

bool TimerSet::Kill(uint32_t id) {
  MutexLock lock(&mu_);
  return timers_.erase(id) > 0;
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
  int64_t next = kNoDeadline;
  for (const auto& [id, t] : timers_) next = std::min(next, t.deadline);
  return next;
}

int TimerSet::RunDue() {
  // Take a snapshot of what is due now, then fire each one after checking that no
  // earlier routine killed or restarted it.
  struct Due {
    int64_t deadline;
    uint32_t id;
    uint64_t generation;
  };
  std::vector<Due> due;
  int64_t now = clock_.NowMs();
  {
    MutexLock lock(&mu_);
    for (const auto& [id, t] : timers_) {
      if (t.deadline <= now) due.push_back(Due{t.deadline, id, t.generation});
    }
  }
  std::sort(due.begin(), due.end(),
            [](const Due& a, const Due& b) { return a.deadline < b.deadline; });
  int fired = 0;
  for (const auto& [deadline, id, generation] : due) {
    Routine routine;
    {
      MutexLock lock(&mu_);
      auto it = timers_.find(id);
      if (it == timers_.end() || it->second.generation != generation) continue;
      it->second.deadline = clock_.NowMs() + it->second.period_ms;
      routine = it->second.routine;
    }
    ++fired;
    if (routine) routine(id);
  }
  return fired;
}

bool TimerSet::RunEarliestDue() {
  Routine routine;
  uint32_t id = 0;
  {
    MutexLock lock(&mu_);
    const int64_t now = clock_.NowMs();
    auto earliest = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.deadline <= now &&
          (earliest == timers_.end() || it->second.deadline < earliest->second.deadline)) {
        earliest = it;
      }
    }
    if (earliest == timers_.end()) return false;
    id = earliest->first;
    earliest->second.deadline = now + earliest->second.period_ms;
    routine = earliest->second.routine;
  }
  if (routine) routine(id);
  return true;
}

}  // namespace vonel
