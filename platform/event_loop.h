// The main thread's event loop. It owns every socket of the process (through epoll),
// runs the main thread's timers, and executes requests that other threads hand to it:
// Post() queues a task, Call() queues a task and waits until the loop has run it (the
// way a terminal thread asks the main thread to put a frame on the wire). A Call() made
// on the loop thread itself runs at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "platform/clock.h"
#include "platform/mutex.h"
#include "platform/timer_set.h"

namespace vonel {

class EventLoop {
 public:
  using IoHandler = std::function<void(uint32_t epoll_events)>;
  using Task = std::function<void()>;

  explicit EventLoop(Clock& clock = ProcessClock());
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Loop thread (or before Run). Watches `fd` for the epoll `events`; the handler runs on
  // the loop thread. Returns false when epoll refuses the descriptor.
  bool Watch(int fd, uint32_t events, IoHandler handler);
  bool Modify(int fd, uint32_t events);
  // Stops watching `fd` (does not close it). Safe inside a handler, also for other fds
  // whose events are already in the same batch: those are not delivered.
  void Unwatch(int fd);

  // Any thread.
  void Post(Task task);
  // Any thread. Runs `task` on the loop thread and returns when it has run: true, or
  // false when the loop has stopped (or stops) before running it.
  bool Call(Task task);
  // Any thread. Makes Run() return `exit_code` after the current step.
  void Quit(int exit_code = 0);

  // Runs the loop on the calling thread, which becomes the loop thread, until Quit().
  int Run();

  TimerSet& timers() { return timers_; }
  struct PendingCall;  // the completion of one Call() (event_loop.cc)
  bool InLoopThread() const { return std::this_thread::get_id() == loop_thread_.load(); }
  bool stopped() const { return stopped_.load(); }  // set under tasks_mu_

 private:
  struct Watcher {
    int fd;
    uint64_t tag;
    IoHandler handler;
  };
  void Wake();
  void RunTasks();

  Clock& clock_;
  int clock_token_ = 0;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  std::atomic<std::thread::id> loop_thread_;
  std::atomic<bool> quit_{false};
  std::atomic<bool> stopped_{false};
  std::atomic<int> exit_code_{0};

  uint64_t next_tag_ = 1;
  std::map<int, std::shared_ptr<Watcher>> watchers_;  // loop thread only (and before Run)

  // Handed-in tasks. Each Call() waits on a completion of its own (PendingCall), which
  // the loop marks when it has run the task or the task is dropped at the stop, so that a
  // finished call wakes only its own caller.
  Mutex tasks_mu_;
  std::deque<Task> tasks_ GUARDED_BY(tasks_mu_);
  TimerSet timers_;
};

}  // namespace vonel
