/*
 * Keeps posted messages with their posting time under mu_, and lets the owner's Wait() choose
 * between the front message and the earliest due timer. Posts and the timers' and clock's wake
 * callbacks bump wake_generation_ and signal cv_, so a sleeping owner looks again.
 */
#include "platform/message_queue.h"

namespace vonel {

MessageQueue::MessageQueue(Clock& clock) : clock_(clock), timers_(clock, [this] { Wake(); }) {
  clock_token_ = clock_.Subscribe([this] { Wake(); });
}

MessageQueue::~MessageQueue() { clock_.Unsubscribe(clock_token_); }

void MessageQueue::Wake() {
  {
    MutexLock lock(&mu_);
    ++wake_generation_;
  }
  cv_.SignalAll();
}

void MessageQueue::Post(const Message& message) {
  const int64_t now = clock_.NowMs();
  {
    MutexLock lock(&mu_);
    queue_.push_back(Queued{message, now});
    ++wake_generation_;
  }
  cv_.SignalAll();
}

void MessageQueue::PostQuit(int exit_code) {
  Post(Message{kMsgQuit, static_cast<uintptr_t>(exit_code), 0});
}

bool MessageQueue::Get(Message* message) { return Wait(message, -1) == GetResult::kMessage; }

MessageQueue::GetResult MessageQueue::GetFor(Message* message, int64_t timeout_ms) {
  // A timeout of 0 gives until_ms = now: due work is served, then kTimeout.
  return Wait(message, clock_.NowMs() + timeout_ms);
}

MessageQueue::GetResult MessageQueue::Wait(Message* message, int64_t until_ms) {
  MutexLock lock(&mu_);
  for (;;) {
    // Read under the lock before checking: any post or wake after this changes the generation and
    // ends the sleep below.
    const uint64_t seen = wake_generation_;
    const int64_t now = clock_.NowMs();
    const int64_t deadline = timers_.NextDeadline();
    // The first message goes first unless a timer fell due before it was queued.
    if (!queue_.empty() && (deadline > now || queue_.front().posted_ms <= deadline)) {
      *message = queue_.front().message;
      queue_.pop_front();
      if (message->id == kMsgQuit) {
        quit_code_ = static_cast<int>(message->wparam);
        return GetResult::kQuit;
      }
      return GetResult::kMessage;
    }
    if (deadline <= now) {
      // One routine at a time, without the lock: it may post to this queue.
      mu_.Unlock();
      timers_.RunEarliestDue();
      mu_.Lock();
      continue;
    }
    if (until_ms >= 0 && now >= until_ms) return GetResult::kTimeout;
    int64_t next = deadline;
    if (until_ms >= 0 && until_ms < next) next = until_ms;
    while (wake_generation_ == seen) {
      // A clock that is not real gets no time limit here and is woken by Wake() from its
      // subscription or a post.
      if (!clock_.IsReal() || next == TimerSet::kNoDeadline) {
        cv_.Wait(&mu_);
      } else {
        const int64_t left = next - clock_.NowMs();
        if (left <= 0 || !cv_.WaitFor(&mu_, left)) break;
      }
    }
  }
}

int MessageQueue::quit_code() const {
  MutexLock lock(&mu_);
  return quit_code_;
}

size_t MessageQueue::pending() const {
  MutexLock lock(&mu_);
  return queue_.size();
}

}  // namespace vonel
