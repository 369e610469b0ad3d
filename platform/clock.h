// The process clock: monotonic milliseconds for timers and time-outs, and wall-clock
// seconds for what is stored or shown. Server code asks ProcessClock(); tests install a
// ManualClock and drive every timer and time-out of the process by advancing it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/mutex.h"

namespace vonel {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time in milliseconds; never goes back.
  virtual int64_t NowMs() const = 0;
  // Wall-clock time in seconds since the epoch.
  virtual int64_t WallSeconds() const = 0;
  // True for the real clock: waiters may sleep until a deadline. A manual clock only
  // moves when a test advances it, and then wakes every subscriber.
  virtual bool IsReal() const = 0;

  // Subscribers are woken (called) whenever a manual clock moves. Returns a token for
  // Unsubscribe. The real clock never calls them.
  int Subscribe(std::function<void()> wake);
  void Unsubscribe(int token);

 protected:
  void WakeSubscribers();

 private:
  Mutex mu_;
  int next_token_ GUARDED_BY(mu_) = 1;
  std::vector<std::pair<int, std::function<void()>>> subscribers_ GUARDED_BY(mu_);
};

class SystemClock final : public Clock {
 public:
  int64_t NowMs() const override;
  int64_t WallSeconds() const override;
  bool IsReal() const override { return true; }
};

// A clock that stands still until Advance() is called. Starts at monotonic 0 and at the
// given wall time.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t wall_seconds = 1700000000);
  int64_t NowMs() const override;
  int64_t WallSeconds() const override;
  bool IsReal() const override { return false; }
  // Moves both times forward and wakes every subscriber.
  void Advance(int64_t ms);
  // Sets the wall time alone (to test a clock that goes back).
  void SetWallSeconds(int64_t wall_seconds);

 private:
  mutable Mutex mu_;
  int64_t now_ms_ GUARDED_BY(mu_) = 0;
  int64_t wall_ms_ GUARDED_BY(mu_);
};

// The clock every component uses unless given another one.
Clock& ProcessClock();
// Installs `clock` as the process clock (nullptr restores the system clock). Call it
// before the components that use the clock are created.
void SetProcessClock(Clock* clock);

}  // namespace vonel
