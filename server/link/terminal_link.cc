#include "server/link/terminal_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "server/db/context_pool.h"
#include "server/link/blocking_info.h"
#include "server/link/connections.h"
#include "server/link/protocol_timers.h"
#include "server/link/status_lists.h"
#include "server/link/terminal_slot.h"
#include "server/protocol/protocol_record.h"
#include "server/startup/operator_log.h"

namespace vonel {

namespace {

EventLoop* link_loop = nullptr;
// Never destroyed: terminal threads read it until the process ends.
VonelParams& link_params = *new VonelParams;

constexpr int kBacklog = 5;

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

// What a terminal event reports: the slot's address and its event code.
bool TerminalEventInfoOf(int nt, std::string* end_ip, uint32_t* code) {
  if (!ValidSlot(nt)) return false;
  *end_ip = Slot(nt).EndIp();
  *code = Protocol(nt).event_code.load();
  return true;
}

}  // namespace

bool CreateTerminalLink(EventLoop& loop, const VonelParams& params) {
  link_loop = &loop;
  link_params = params;
  SetBlockingListMode(params.bloqst_mode);

  int n = CreateConnectionTable(params.terminal_limit, params.table_size);
  if (n == 0) {
    SetTerminalList({"Memoria insuficiente!."});
    return false;
  }
  CreateProtocolTable(n + 1);
  CreateTimerRecords(n + 1);
  SetTerminalEventInfo(TerminalEventInfoOf);

  ListenerRecord& l = Listener();
  l.socket = OpenListener(params.porta, &l.local);
  if (l.socket < 0) {
    LogLine("Erro abrindo porta %d para os terminais", params.porta);
    return false;
  }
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
  CountDbSuccess();
  LogonAttempts.store(0);
  return true;
}

EventLoop& LinkLoop() { return *link_loop; }
const VonelParams& LinkParams() { return link_params; }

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
