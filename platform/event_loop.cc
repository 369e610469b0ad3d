#include "platform/event_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace vonel {

EventLoop::EventLoop(Clock& clock)
    : clock_(clock), loop_thread_(std::this_thread::get_id()), timers_(clock, [this] { Wake(); }) {
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epoll_fd_ < 0 || wake_fd_ < 0) std::abort();
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = 0;  // tag 0 is the wake descriptor
  epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &ev);
  clock_token_ = clock_.Subscribe([this] { Wake(); });
}

EventLoop::~EventLoop() {
  clock_.Unsubscribe(clock_token_);
  close(wake_fd_);
  close(epoll_fd_);
}

void EventLoop::Wake() {
  uint64_t one = 1;
  ssize_t n = write(wake_fd_, &one, sizeof one);
  (void)n;  // a full counter already means "wake up"
}

bool EventLoop::Watch(int fd, uint32_t events, IoHandler handler) {
  auto watcher = std::make_shared<Watcher>(Watcher{fd, next_tag_++, std::move(handler)});
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = watcher->tag << 32 | static_cast<uint32_t>(fd);
  if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0) return false;
  watchers_[fd] = std::move(watcher);
  return true;
}

bool EventLoop::Modify(int fd, uint32_t events) {
  auto it = watchers_.find(fd);
  if (it == watchers_.end()) return false;
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = it->second->tag << 32 | static_cast<uint32_t>(fd);
  return epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &ev) == 0;
}

void EventLoop::Unwatch(int fd) {
  if (watchers_.erase(fd) > 0) epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
}

void EventLoop::Post(Task task) {
  {
    MutexLock lock(&tasks_mu_);
    tasks_.push_back(std::move(task));
  }
  Wake();
}

// The completion of one Call(): 0 while waiting, 1 when the task ran, 2 when it was
// dropped (the loop stopped first). The caller sleeps on it alone (a futex wait).
struct EventLoop::PendingCall {
  std::atomic<int> state{0};
  void Finish(int how) {
    state.store(how);
    state.notify_one();
  }
};

namespace {

// Held by the task a Call() queues: when the task is destroyed without having run (the
// loop stopped and dropped it), the caller is told so.
struct DropNotice {
  explicit DropNotice(std::shared_ptr<EventLoop::PendingCall> c) : call(std::move(c)) {}
  DropNotice(const DropNotice&) = delete;
  DropNotice& operator=(const DropNotice&) = delete;
  std::shared_ptr<EventLoop::PendingCall> call;
  ~DropNotice() {
    if (call->state.load() == 0) call->Finish(2);
  }
};

}  // namespace

bool EventLoop::Call(Task task) {
  if (InLoopThread()) {
    task();
    return true;
  }
  auto call = std::make_shared<PendingCall>();
  {
    MutexLock lock(&tasks_mu_);
    if (stopped_.load()) return false;
    // Only the task holds the notice: it fires when the task is destroyed unrun.
    tasks_.push_back([call, notice = std::make_shared<DropNotice>(call), task = std::move(task)] {
      task();
      call->Finish(1);
    });
  }
  Wake();
  call->state.wait(0);
  return call->state.load() == 1;
}

void EventLoop::Quit(int exit_code) {
  exit_code_.store(exit_code);
  quit_.store(true);
  Wake();
}

void EventLoop::RunTasks() {
  std::deque<Task> batch;
  {
    MutexLock lock(&tasks_mu_);
    batch.swap(tasks_);
  }
  for (auto& task : batch) task();
}

int EventLoop::Run() {
  loop_thread_.store(std::this_thread::get_id());
  epoll_event events[64];
  while (!quit_.load()) {
    timers_.RunDue();
    RunTasks();
    if (quit_.load()) break;

    int timeout = -1;
    int64_t next = timers_.NextDeadline();
    if (clock_.IsReal() && next != TimerSet::kNoDeadline) {
      int64_t wait = next - clock_.NowMs();
      timeout = wait <= 0 ? 0 : static_cast<int>(std::min<int64_t>(wait, 60000));
    }
    int n = epoll_wait(epoll_fd_, events, 64, timeout);
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      uint64_t data = events[i].data.u64;
      if (data == 0) {
        uint64_t count;
        ssize_t r = read(wake_fd_, &count, sizeof count);
        (void)r;
        continue;
      }
      int fd = static_cast<int>(data & 0xffffffffu);
      auto it = watchers_.find(fd);
      // The watcher may have been removed or replaced by an earlier handler of the batch.
      if (it == watchers_.end() || it->second->tag != data >> 32) continue;
      std::shared_ptr<Watcher> keep = it->second;
      keep->handler(events[i].events);
    }
  }
  std::deque<Task> dropped;
  {
    MutexLock lock(&tasks_mu_);
    stopped_.store(true);
    dropped.swap(tasks_);
  }
  dropped.clear();  // outside the lock: each dropped call's caller is woken
  return exit_code_.load();
}

}  // namespace vonel
