// Periodic timers owned by one thread. A timer fires on its owner thread, between that
// thread's messages, once per period, until it is killed; a routine that wants a one-shot
// timer kills its own timer. Set and Kill may be called from any thread (the server sets
// a slot's tick timer on the main loop from the terminal's own thread); the routines
// always run on the thread that calls RunDue().
//
// The timers are kept in order of their deadlines as well as by id, so that finding the
// next deadline and the due timers costs no more with a thousand timers than with one.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "platform/mutex.h"

#include "platform/clock.h"

namespace vonel {

class TimerSet {
 public:
  using Routine = std::function<void(uint32_t id)>;
  static constexpr int64_t kNoDeadline = std::numeric_limits<int64_t>::max();

  // `wake` is called (outside any lock) whenever a timer is set, so that an owner that
  // sleeps until the next deadline can look again.
  explicit TimerSet(Clock& clock, std::function<void()> wake = {});

  // Starts timer `id` with the period (at least 1 ms); a running timer with the same id
  // is restarted with the new period and routine. The first expiry comes after
  // `first_ms` when given (at least 1 ms), else after one period.
  void Set(uint32_t id, int64_t period_ms, Routine routine, int64_t first_ms = -1);
  // Stops timer `id`. Returns false when it was not running.
  bool Kill(uint32_t id);
  bool IsSet(uint32_t id) const;
  size_t size() const;

  // The clock time of the earliest expiry, or kNoDeadline.
  int64_t NextDeadline() const;
  // Owner thread: runs the routine of every timer that is due, each at most once, and
  // re-arms it one period from now. Returns how many routines ran.
  int RunDue();
  // Owner thread: runs the routine of the one timer with the earliest deadline, if that
  // deadline has come, and re-arms it. False when no timer was due.
  bool RunEarliestDue();

  Clock& clock() const { return clock_; }

 private:
  struct Timer {
    int64_t period_ms;
    int64_t deadline;
    uint64_t generation;
    std::shared_ptr<const Routine> routine;
  };
  // Re-arms a due timer one period from `now`; its routine.
  std::shared_ptr<const Routine> Rearm(std::map<uint32_t, Timer>::iterator it, int64_t now)
      REQUIRES(mu_);

  Clock& clock_;
  std::function<void()> wake_;
  mutable Mutex mu_;
  uint64_t next_generation_ GUARDED_BY(mu_) = 1;
  std::map<uint32_t, Timer> timers_ GUARDED_BY(mu_);
  std::set<std::pair<int64_t, uint32_t>> by_deadline_ GUARDED_BY(mu_);  // (deadline, id)
};

}  // namespace vonel
