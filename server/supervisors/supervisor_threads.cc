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
};

Supervisor processos{"SupervisionaProcessos"};
Supervisor causu{"SupervisionaCausu"};

bool Start(Supervisor& s) {
  auto* queue = new MessageQueue();  // lives until the process ends, like the thread
  s.queue.store(queue);
  try {
    std::thread([&s, queue] {
      RunGuarded(s.name, [&] {
        if (s.install) s.install(*queue);
        Message m;
        while (queue->Get(&m)) {
          if (s.handle) s.handle(m);
        }
      });
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace

bool StartSupervisionaProcessos() { return Start(processos); }
bool StartSupervisionaCausu() { return Start(causu); }
MessageQueue* ProcessosQueue() { return processos.queue.load(); }
MessageQueue* CausuQueue() { return causu.queue.load(); }
void SetProcessosTimers(TimerInstaller install) { processos.install = std::move(install); }
void SetCausuTimers(TimerInstaller install) { causu.install = std::move(install); }
void SetProcessosMessages(MessageHandler handler) { processos.handle = std::move(handler); }

}  // namespace vonel
