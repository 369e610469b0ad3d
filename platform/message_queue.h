// A thread's message queue: other threads post messages to it without ever blocking; the
// owner thread takes them in order with Get(), which also runs the routines of the
// owner's timers as they fall due. A posted quit message ends the owner's loop.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/clock.h"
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
  // As Get(), but gives up when `timeout_ms` of the clock have passed.
  GetResult GetFor(Message* message, int64_t timeout_ms);

  // The owner's timers; their routines run inside Get().
  TimerSet& timers() { return timers_; }
  int quit_code() const;
  size_t pending() const;

 private:
  GetResult Wait(Message* message, int64_t until_ms);
  void Wake();

  Clock& clock_;
  int clock_token_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Message> queue_;
  uint64_t wake_generation_ = 0;
  int quit_code_ = 0;
  TimerSet timers_;
};

}  // namespace vonel
