// A thread's message queue: other threads post messages to it without ever blocking; the
// owner thread takes them in order with Get(), which also runs the routines of the
// owner's timers as they fall due. A posted quit message ends the owner's loop.
//
// Messages and timers are served in the order in which they became due: a message that
// was queued before a timer's deadline is taken before that timer's routine runs, and a
// timer whose deadline came before a message was queued runs first. So an answer that
// arrived in time is never overtaken by its own time-out, and a peer that keeps sending
// cannot keep a due time-out from firing.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/clock.h"
#include "platform/mutex.h"
#include "platform/timer_set.h"

namespace vonel {

// The message number that ends a message loop.
inline constexpr uint32_t kMsgQuit = 0x12;

struct Message {
  uint32_t id = 0;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
};

class MessageQueue {
 public:
  enum class GetResult { kMessage, kQuit, kTimeout };

  explicit MessageQueue(Clock& clock = ProcessClock());
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Any thread. Appends the message; never blocks.
  void Post(const Message& message);
  void Post(uint32_t id, uintptr_t wparam = 0, intptr_t lparam = 0) {
    Post(Message{id, wparam, lparam});
  }
  // Any thread. Posts the quit message in order behind what is already queued.
  void PostQuit(int exit_code = 0);

  // Owner thread. Waits for the next message, running due timer routines meanwhile.
  // Returns false when the message taken is the quit message (see quit_code()).
  bool Get(Message* message);
  // As Get(), but gives up when `timeout_ms` of the clock have passed (0: takes what is
  // due now and returns).
  GetResult GetFor(Message* message, int64_t timeout_ms);

  // The owner's timers; their routines run inside Get().
  TimerSet& timers() { return timers_; }
  int quit_code() const;
  size_t pending() const;

 private:
  struct Queued {
    Message message;
    int64_t posted_ms;  // clock time of the post
  };

  GetResult Wait(Message* message, int64_t until_ms);
  void Wake();

  Clock& clock_;
  int clock_token_;
  mutable Mutex mu_;
  CondVar cv_;
  std::deque<Queued> queue_ GUARDED_BY(mu_);
  uint64_t wake_generation_ GUARDED_BY(mu_) = 0;
  int quit_code_ GUARDED_BY(mu_) = 0;
  TimerSet timers_;
};

}  // namespace vonel
