#include "server/link/terminal_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/mutex.h"
#include "server/link/connections.h"
#include "server/link/link_messages.h"
#include "server/link/status_lists.h"
#include "server/link/terminal_slot.h"
#include "server/log/guard.h"
#include "server/log/operator_log.h"

namespace vonel {

namespace {

LinkTimings timings;
EventLoop* link_loop = nullptr;
// Never destroyed: terminal threads read it until the process ends.
VonelParams& link_params = *new VonelParams;
TerminalStarter& starter = *new TerminalStarter;
std::atomic<uint32_t> thread_serial{0};

// The listen queue holds as many connections as the system allows: a fleet of terminals
// that reconnects at once after a restart must not have connections dropped there (a
// dropped attempt is retried by the terminal only after a growing back-off).
constexpr int kBacklog = SOMAXCONN;

// Which terminal thread (by serial number) owns each slot's tick.
struct TickOwners {
  Mutex mu;
  std::vector<uint32_t> owner GUARDED_BY(mu);
};
TickOwners& Ticks() {
  static TickOwners* ticks = new TickOwners;
  return *ticks;
}

// Binds the terminals' port on every IPv4 address and listens; -1 on failure.
int OpenListener(int port, sockaddr_in* bound) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return -1;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t length = sizeof *bound;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(bound), &length) != 0 ||
      listen(fd, kBacklog) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void SetLinkTimings(const LinkTimings& t) { timings = t; }
const LinkTimings& GetLinkTimings() { return timings; }

void SetTerminalStarter(TerminalStarter s) { starter = std::move(s); }

bool CreateTerminalLink(EventLoop& loop, const VonelParams& params) {
  link_loop = &loop;
  link_params = params;

  const int n = params.terminal_limit > 0
                    ? CreateConnectionTable(params.terminal_limit, params.table_size)
                    : 0;
  if (n == 0) {
    SetTerminalList({"Memoria insuficiente!."});
    return false;
  }
  {
    MutexLock lock(&Ticks().mu);
    Ticks().owner.assign(static_cast<size_t>(n) + 1, 0);
  }

  ListenerRecord& l = Listener();
  l.socket = OpenListener(params.porta, &l.local);
  if (l.socket < 0) return false;
  l.socket_type = SOCK_STREAM;
  l.protocol = IPPROTO_TCP;
  if (!loop.Watch(l.socket, EPOLLIN, [](uint32_t) { OnAccept(); })) {
    close(l.socket);
    l.socket = -1;
    return false;
  }
  l.state.store(1);
  SetProtocolList({ProtocolLine(l.display_name, 0, TerminalLimit())});
  // The slots start free: state 4, nothing allocated (the table was made that way).
  SetConnectedCount(0);
  return true;
}

EventLoop& LinkLoop() { return *link_loop; }

void AssertMainThread(const char* routine) {
  if (link_loop == nullptr || link_loop->InLoopThread()) return;
  LogDbError("%s fora da thread principal", routine);
  FlushLog(kFlushBeforeExitMs);
  std::abort();
}
const VonelParams& LinkParams() { return link_params; }

bool StartTerminalThread(int nt, uint8_t terminal_type, const std::string& end_ip) {
  AssertMainThread("StartTerminalThread");
  TerminalSlot& s = Slot(nt);
  auto queue = std::make_shared<MessageQueue>();
  s.socket_index.store(nt);
  s.thread_queue = queue;
  s.thread_id.store(++thread_serial);
  s.terminal_type.store(terminal_type);
  s.SetAddress(end_ip);
  IndexAddress(nt);
  // The stall watch starts afresh: a tick of the process supervisor that was updating
  // the slot while the previous thread's slot was released cannot carry its count over.
  s.stall_flag.store(0);
  s.stall_count.store(0);
  s.thread_running.store(1);
  s.thread_alive.store(true);
  if (starter && starter(nt, queue)) return true;
  LogLine("Falha criando o processo do terminal, indice %d", nt);
  s.thread_running.store(0);
  s.thread_alive.store(false);
  s.thread_queue.reset();
  UnindexAddress(nt);
  s.ClearAddressKey();
  return false;
}

void TerminalThreadEnded(int nt) {
  Slot(nt).thread_alive.store(false);
  LogLine("Processo do nodar %d encerrado", nt);
}

void StartTick(int nt, uint32_t thread_id, std::weak_ptr<MessageQueue> queue) {
  MutexLock lock(&Ticks().mu);
  Ticks().owner[static_cast<size_t>(nt)] = thread_id;
  // Each slot's tick has a phase of its own within the period (the golden-ratio sequence
  // over the slot numbers), so that a fleet that connects at once does not have all its
  // ticks, and the work they start, fall on the same moment.
  const int64_t period = kTickSeconds * timings.second_ms;
  const double phase = std::fmod(static_cast<double>(nt) * 0.6180339887498949, 1.0);
  const int64_t first = period / 2 + static_cast<int64_t>(phase * static_cast<double>(period / 2));
  LinkLoop().timers().Set(
      kTickBase + static_cast<uint32_t>(nt), period,
      [queue](uint32_t) {
        RunGuarded("PRITimeoutProc", [&] {
          if (auto q = queue.lock()) q->Post(kMsgTick);
        });
      },
      first);
}

void StopTick(int nt, uint32_t thread_id) {
  MutexLock lock(&Ticks().mu);
  uint32_t& owner = Ticks().owner[static_cast<size_t>(nt)];
  if (owner == thread_id) {
    LinkLoop().timers().Kill(kTickBase + static_cast<uint32_t>(nt));
    owner = 0;
  }
}

void CloseTerminalLink() {
  AssertMainThread("CloseTerminalLink");
  for (int nt = 0; nt < TableSize(); ++nt) ResetSlot(nt);
  ListenerRecord& l = Listener();
  if (l.socket >= 0) {
    LinkLoop().Unwatch(l.socket);
    close(l.socket);
    l.socket = -1;
  }
}

int CountRunningTerminals() {
  int count = 0;
  for (int nt = 0; nt < TableSize(); ++nt) {
    if (Slot(nt).thread_running.load() != 0) ++count;
  }
  return count;
}

int RefreshStatusLists() {
  if (TableSize() == 0) return 0;
  std::vector<std::string> terminals;
  int count = 0;
  for (int nt = 0; nt < TableSize(); ++nt) {
    const TerminalSlot& s = Slot(nt);
    if (s.thread_running.load() == 0) continue;
    ++count;
    terminals.push_back(TerminalLine(s.Registration()));
  }
  SetTerminalList(std::move(terminals));
  SetProtocolList({ProtocolLine(Listener().display_name, count, TerminalLimit())});
  return count;
}

}  // namespace vonel
