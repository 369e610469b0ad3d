#include "platform/message_queue.h"

#include <chrono>

namespace vonel {

MessageQueue::MessageQueue(Clock& clock) : clock_(clock), timers_(clock, [this] { Wake(); }) {
  clock_token_ = clock_.Subscribe([this] { Wake(); });
}

MessageQueue::~MessageQueue() { clock_.Unsubscribe(clock_token_); }

void MessageQueue::Wake() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    ++wake_generation_;
  }
  cv_.notify_all();
}

void MessageQueue::Post(const Message& message) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(message);
    ++wake_generation_;
  }
  cv_.notify_all();
}

void MessageQueue::PostQuit(int exit_code) {
  Post(Message{kMsgQuit, static_cast<uintptr_t>(exit_code), 0});
}

bool MessageQueue::Get(Message* message) { return Wait(message, -1) == GetResult::kMessage; }

MessageQueue::GetResult MessageQueue::GetFor(Message* message, int64_t timeout_ms) {
  return Wait(message, clock_.NowMs() + timeout_ms);
}

MessageQueue::GetResult MessageQueue::Wait(Message* message, int64_t until_ms) {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    uint64_t seen = wake_generation_;
    lock.unlock();
    timers_.RunDue();
    lock.lock();
    if (!queue_.empty()) {
      *message = queue_.front();
      queue_.pop_front();
      if (message->id == kMsgQuit) {
        quit_code_ = static_cast<int>(message->wparam);
        return GetResult::kQuit;
      }
      return GetResult::kMessage;
    }
    int64_t now = clock_.NowMs();
    if (until_ms >= 0 && now >= until_ms) return GetResult::kTimeout;
    if (seen != wake_generation_) continue;
    auto woken = [&] { return wake_generation_ != seen; };
    int64_t next = timers_.NextDeadline();
    if (until_ms >= 0 && until_ms < next) next = until_ms;
    if (!clock_.IsReal() || next == TimerSet::kNoDeadline) {
      cv_.wait(lock, woken);
    } else if (next > now) {
      cv_.wait_for(lock, std::chrono::milliseconds(next - now), woken);
    }
  }
}

int MessageQueue::quit_code() const {
  std::lock_guard<std::mutex> lock(mu_);
  return quit_code_;
}

size_t MessageQueue::pending() const {
  std::lock_guard<std::mutex> lock(mu_);
  return queue_.size();
}

}  // namespace vonel
