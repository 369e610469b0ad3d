/*
 * Clock keeps a token-keyed list of wake callbacks. SystemClock reads the standard steady and
 * system clocks, and ManualClock keeps two counters that only Advance and SetWallSeconds move,
 * waking subscribers after each move. ProcessClock returns the installed clock, or else a system
 * clock that is never destroyed.
 */
#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace vonel {

int Clock::Subscribe(std::function<void()> wake) {
  MutexLock lock(&mu_);
  // Tokens start at 1 and only grow, so a later Subscribe does not get a token that was already
  // given out.
  int token = next_token_++;
  subscribers_.emplace_back(token, std::move(wake));
  return token;
}

void Clock::Unsubscribe(int token) {
  MutexLock lock(&mu_);
  // An unknown or already removed token changes nothing.
  std::erase_if(subscribers_, [token](const auto& s) { return s.first == token; });
}

void Clock::WakeSubscribers() {
  std::vector<std::function<void()>> copy;
  {
    MutexLock lock(&mu_);
    // The callbacks are copied and then called outside the lock, so a callback may call Subscribe
    // or Unsubscribe without blocking on mu_.
    for (auto& s : subscribers_) copy.push_back(s.second);
  }
  for (auto& wake : copy) wake();
}

int64_t SystemClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::WallSeconds() const {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The wall time is kept in milliseconds so small steps add up: from 1700000000 s, Advance(600)
// twice gives 1700000001 s rather than dropping each fraction.
ManualClock::ManualClock(int64_t wall_seconds) : wall_ms_(wall_seconds * 1000) {}

int64_t ManualClock::NowMs() const {
  MutexLock lock(&mu_);
  return now_ms_;
}

int64_t ManualClock::WallSeconds() const {
  MutexLock lock(&mu_);
  return wall_ms_ / 1000;
}

void ManualClock::Advance(int64_t ms) {
  {
    MutexLock lock(&mu_);
    now_ms_ += ms;
    wall_ms_ += ms;
  }
  WakeSubscribers();
}

void ManualClock::SetWallSeconds(int64_t wall_seconds) {
  {
    MutexLock lock(&mu_);
    wall_ms_ = wall_seconds * 1000;
  }
  WakeSubscribers();
}

namespace {
// Never destroyed: threads that are not joined (terminal threads, supervisors) still wait
// on their timers while the process runs its exit-time destructors.
SystemClock& SystemClockInstance() {
  static SystemClock* clock = new SystemClock;
  return *clock;
}
std::atomic<Clock*> process_clock{nullptr};  // nullptr: the system clock
}  // namespace

Clock& ProcessClock() {
  // The acquire load pairs with the release store in SetProcessClock, so a thread that sees the
  // pointer also sees the clock fully constructed.
  Clock* clock = process_clock.load(std::memory_order_acquire);
  return clock ? *clock : SystemClockInstance();
}

void SetProcessClock(Clock* clock) { process_clock.store(clock, std::memory_order_release); }

}  // namespace vonel
