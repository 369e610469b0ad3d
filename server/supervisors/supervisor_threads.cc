/*
 * Runs each supervisor as a detached thread that owns a queue allocated on the heap. The thread
 * first calls its timer installer on that queue, then passes each message that Get yields to its
 * handler until Get returns false. The setters must run before Start, because the thread reads
 * install and handle without any lock. StopSupervisors posts a quit to each queue that exists,
 * then polls the running flags until both clear or the wait runs out.
 */
#include "server/supervisors/supervisor_threads.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "server/log/guard.h"

namespace vonel {

namespace {

struct Supervisor {
  const char* name;
  std::atomic<MessageQueue*> queue{nullptr};
  TimerInstaller install{};
  MessageHandler handle{};
  std::atomic<bool> running{false};  // from the start until the loop has ended
};

Supervisor processos{"SupervisionaProcessos"};
Supervisor causu{"SupervisionaCausu"};

bool Start(Supervisor& s) {
  // The thread captures the Supervisor by reference, which holds because both supervisors are
  // namespace-scope objects.
  auto* queue = new MessageQueue();  // lives until the process ends, like the thread
  s.queue.store(queue);
  // Running is set before the thread exists, so a StopSupervisors that comes at once still waits
  // for it; a failed creation clears the flag again.
  s.running.store(true);
  try {
    std::thread([&s, queue] {
      RunGuarded(s.name, [&] {
        if (s.install) s.install(*queue);
        Message m;
        while (queue->Get(&m)) {
          if (s.handle) s.handle(m);
        }
      });
      s.running.store(false);
    }).detach();
  } catch (const std::system_error&) {
    s.running.store(false);
    return false;
  }
  return true;
}

}  // namespace

bool StopSupervisors(std::chrono::milliseconds wait) {
  for (Supervisor* s : {&processos, &causu}) {
    // A supervisor that was never started has no queue and is skipped, and its running flag is
    // already false.
    if (MessageQueue* queue = s->queue.load()) queue->PostQuit();
  }
  const auto until = std::chrono::steady_clock::now() + wait;
  while (processos.running.load() || causu.running.load()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool StartSupervisionaProcessos() { return Start(processos); }
bool StartSupervisionaCausu() { return Start(causu); }
MessageQueue* ProcessosQueue() { return processos.queue.load(); }
MessageQueue* CausuQueue() { return causu.queue.load(); }
void SetProcessosTimers(TimerInstaller install) { processos.install = std::move(install); }
void SetCausuTimers(TimerInstaller install) { causu.install = std::move(install); }
void SetProcessosMessages(MessageHandler handler) { processos.handle = std::move(handler); }

}  // namespace vonel
