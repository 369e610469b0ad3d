#include "server/link/connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "server/link/frame_router.h"
#include "server/link/send_requests.h"
#include "server/link/terminal_link.h"
#include "server/link/terminal_slot.h"
#include "server/log/operator_log.h"

namespace vonel {

namespace {

// A connected slot that has not registered within this many seconds is stale.
constexpr int64_t kRegistrationSeconds = 3;

// The main thread's index of the slots: registered ones by their address key (its first
// kEndIpLength characters), and the slots accepted and not registered yet, in the order
// of their allocation (so the oldest, the first to turn stale, come first). An entry of
// the queue whose slot was since registered, freed or given to another connection is
// dropped when it reaches the front. And, per peer address, how many of its connections
// have not registered yet (an address is dropped when none is left), with the connections
// refused since it reached its cap.
struct SlotIndex {
  std::unordered_map<std::string, int> by_address;
  struct Unregistered {
    int nt;
    int64_t allocation_ms;
  };
  std::deque<Unregistered> unregistered;
  struct PeerCount {
    int pending = 0;
    int refused = 0;
  };
  std::unordered_map<uint32_t, PeerCount> by_peer;
};

SlotIndex& Index() {
  static SlotIndex* index = new SlotIndex;  // never destroyed: the loop runs until exit
  return *index;
}

std::string KeyOf(const std::string& address) { return address.substr(0, frame::kEndIpLength); }

uint32_t PeerOf(const TerminalSlot& s) { return ntohl(s.peer.sin_addr.s_addr); }

// Slot nt, just accepted, counts among its address's connections without registration.
void CountPreRegistration(TerminalSlot& s) {
  ++Index().by_peer[PeerOf(s)].pending;
  s.pre_registration = true;
}

// Slot nt registered or is given back: it no longer counts for its address.
void UncountPreRegistration(TerminalSlot& s) {
  if (!s.pre_registration) return;
  s.pre_registration = false;
  auto it = Index().by_peer.find(PeerOf(s));
  if (it == Index().by_peer.end()) return;
  SlotIndex::PeerCount& c = it->second;
  --c.pending;
  if (c.refused > 0 && c.pending < LinkParams().pre_registration_cap) {
    LogLine("Conexoes de %s abaixo do limite sem registro: %d recusadas",
            frame::PeerText(it->first).c_str(), c.refused);
    c.refused = 0;
  }
  if (c.pending <= 0) Index().by_peer.erase(it);
}

void FreeStaleSlots(int except);

// True when the peer already holds as many connections that have not registered as it may
// (SEMREGISTRO): one host must not crowd the table with connections that never register.
// Its connections that have turned stale are freed first, so they do not count.
bool AtPreRegistrationCap(uint32_t peer) {
  const int cap = LinkParams().pre_registration_cap;
  if (cap <= 0) return false;
  auto it = Index().by_peer.find(peer);
  if (it == Index().by_peer.end() || it->second.pending < cap) return false;
  FreeStaleSlots(-1);
  it = Index().by_peer.find(peer);
  if (it == Index().by_peer.end() || it->second.pending < cap) return false;
  if (it->second.refused++ == 0) {
    LogLine("Conexao recusada: %s ja tem %d conexoes sem registro", frame::PeerText(peer).c_str(),
            it->second.pending);
  }
  return true;
}

// Frees every slot accepted 3 seconds or more ago that has not registered, but `except`.
void FreeStaleSlots(int except) {
  const int64_t now = ProcessClock().NowMs();
  const int64_t registration_ms = kRegistrationSeconds * GetLinkTimings().second_ms;
  std::deque<SlotIndex::Unregistered>& queue = Index().unregistered;
  std::vector<SlotIndex::Unregistered> kept;  // `except`, which stays queued
  while (!queue.empty()) {
    const SlotIndex::Unregistered u = queue.front();
    TerminalSlot& s = Slot(u.nt);
    const bool waiting = s.state.load() == kSockConnected && s.allocation_ms == u.allocation_ms &&
                         s.AddressKey().empty();
    if (!waiting) {
      queue.pop_front();
      continue;
    }
    if (now - u.allocation_ms < registration_ms) break;  // the rest are younger
    queue.pop_front();
    if (u.nt == except) {
      kept.push_back(u);
      continue;
    }
    // Connected for 3 seconds or more and never registered: stale.
    ResetSlot(u.nt);
  }
  queue.insert(queue.begin(), kept.begin(), kept.end());
}

// Takes at most this many connections per accept event; the loop comes back for more.
constexpr int kAcceptsPerEvent = 16;

// Main loop timer that resumes accepting after a pause (the ticks start at 2301).
constexpr uint32_t kAcceptResumeTimer = 2300;

void UncountListener() {
  std::atomic<int32_t>& count = Listener().connection_count;
  int32_t c = count.load();
  while (c > 0 && !count.compare_exchange_weak(c, c - 1)) {
  }
}

// Tells the slot's terminal thread to end and forgets it; the thread is never waited for.
void QuitThread(TerminalSlot& s) {
  if (s.thread_queue) s.thread_queue->PostQuit();
  s.thread_queue.reset();
}

bool WatchSlot(int nt, int fd) {
  return LinkLoop().Watch(fd, EPOLLIN | EPOLLRDHUP, [nt, fd](uint32_t events) {
    const auto open = [&] {
      const TerminalSlot& s = Slot(nt);
      return s.socket == fd && s.state.load() == kSockConnected;
    };
    if (!open()) return;
    if ((events & EPOLLOUT) && !FlushUnsent(nt)) return;
    if ((events & ~static_cast<uint32_t>(EPOLLOUT)) != 0 && open()) OnReadable(nt);
  });
}

bool IsAddressText(const std::string& text) {
  if (text.size() != frame::kEndIpLength) return false;
  for (char c : text) {
    if (c != '.' && (c < '0' || c > '9')) return false;
  }
  return true;
}

// A new connection in slot nt starts with nothing of the one before.
void PrepareSlot(TerminalSlot& s, int fd, const sockaddr_in& peer) {
  s.socket = fd;
  s.peer = peer;
  s.reader.Reset();
  s.rejected_in_a_row = 0;
  s.thread_index = -1;
  s.SetRegistration("");
  s.unsent.clear();
  s.in_service.store(0);
  s.sent.store(0);
  s.terminal_type.store(0);
  for (TerminalChannel* c : {&s.consulta, &s.comando, &s.acao}) {
    c->link.store(0);
    c->Drop();
  }
}

void AcceptOne(int fd, const sockaddr_in& peer) {
  ListenerRecord& l = Listener();
  l.state.store(3);
  // Refused as a connection is refused for want of a slot: the terminal tries again.
  if (AtPreRegistrationCap(ntohl(peer.sin_addr.s_addr))) {
    SendOnce(fd, frame::BuildRegistrationReply());
    close(fd);
    l.state.store(2);
    return;
  }
  // At the limit, connections that never registered are freed first, as the address
  // search below frees them; otherwise they would keep every terminal out for as long as
  // they stay open. The empty address matches no slot.
  if (ConnectedCount() >= TerminalLimit()) FindSlotByAddress(std::string());
  int nt = AllocateSlot();
  if (nt < 0) {
    SendOnce(fd, frame::BuildRegistrationReply());
    close(fd);
    l.state.store(2);
    return;
  }
  std::string text = frame::PeerText(ntohl(peer.sin_addr.s_addr));
  if (!IsAddressText(text)) {
    LogLine("Estou SEM ENDERECO IP !!!!!!!!!!!!!");
    close(fd);
    ResetSlot(nt);
    return;
  }
  int old = FindSlotByAddress(text);
  if (old >= 0) {
    SendOnce(fd, frame::BuildRegistrationReply());
    close(fd);
    l.state.store(2);
    FreeSlot(old);
    FreeSlot(nt);
    LogLine("CONEXAO    RECUSADA   !!!!!!!");
    char event[128];
    snprintf(event, sizeof event, "Dupla Conexão!!! Ip %s, ind_ant = %d, ind_novo = %d",
             text.c_str(), old, nt);
    LogEvent(kLevelInfo, 190, event);
    return;
  }
  TerminalSlot& s = Slot(nt);
  PrepareSlot(s, fd, peer);
  if (!WatchSlot(nt, fd)) {
    close(fd);
    s.socket = -1;
    ResetSlot(nt);
    return;
  }
  LogLine("!!!!!!!!Indice Encontrado -> %d !!!!!!!", nt);
  s.socket_type = l.socket_type;
  s.protocol = l.protocol;
  s.listener = 0;
  s.state.store(kSockConnected);
  Index().unregistered.push_back({nt, s.allocation_ms});
  CountPreRegistration(s);
  l.state.store(2);
}

// Without a free descriptor accept() fails and the connection stays queued, so the
// listening socket would be reported again at once and the main loop would spin.
// Accepting pauses for one second instead; the queued connections are taken once
// descriptors are free again.
void PauseAccepting() {
  EventLoop& loop = LinkLoop();
  if (!loop.Modify(Listener().socket, 0)) return;
  loop.timers().Set(kAcceptResumeTimer, GetLinkTimings().second_ms, [](uint32_t id) {
    LinkLoop().timers().Kill(id);
    LinkLoop().Modify(Listener().socket, EPOLLIN);
  });
}

}  // namespace

void OnAccept() {
  AssertMainThread("OnAccept");
  for (int i = 0; i < kAcceptsPerEvent; ++i) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int fd = accept4(Listener().socket, reinterpret_cast<sockaddr*>(&peer), &length,
                     SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        LogLine("falha em addrlen, retornando ");
        PauseAccepting();
        return;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
        LogLine("falha em addrlen, retornando ");
      }
      return;
    }
    AcceptOne(fd, peer);
  }
}

void IndexAddress(int nt) {
  AssertMainThread("IndexAddress");
  UncountPreRegistration(Slot(nt));
  const std::string key = Slot(nt).AddressKey();
  if (!key.empty()) Index().by_address[KeyOf(key)] = nt;
}

void UnindexAddress(int nt) {
  AssertMainThread("UnindexAddress");
  const std::string key = Slot(nt).AddressKey();
  if (key.empty()) return;
  auto it = Index().by_address.find(KeyOf(key));
  if (it != Index().by_address.end() && it->second == nt) Index().by_address.erase(it);
}

int32_t FindSlotByAddress(const std::string& address, int except) {
  AssertMainThread("FindSlotByAddress");
  // Ageing runs on the monotonic clock (a wall clock set back or forth must not free or
  // keep slots) and in seconds of the link (tests shorten them).
  FreeStaleSlots(except);
  if (address.empty()) return -1;
  auto it = Index().by_address.find(KeyOf(address));
  if (it == Index().by_address.end() || it->second == except) return -1;
  if (Slot(it->second).state.load() != kSockConnected) return -1;
  return it->second;
}

void CloseSlotSocket(int nt) {
  AssertMainThread("CloseSlotSocket");
  TerminalSlot& s = Slot(nt);
  if (s.socket >= 0) {
    LinkLoop().Unwatch(s.socket);
    close(s.socket);
    s.socket = -1;
  }
  s.reader.Reset();
  s.rejected_in_a_row = 0;
  s.unsent.clear();
}

void ResetSlot(int nt) {
  AssertMainThread("ResetSlot");
  TerminalSlot& s = Slot(nt);
  UncountPreRegistration(s);
  if (s.state.load() == kSockConnected) CloseSlotSocket(nt);
  s.state.store(kSockFree);
  const bool running = s.thread_running.exchange(0) != 0;
  if (running) {
    QuitThread(s);
    UncountListener();
  }
  s.stall_flag.store(0);
  s.stall_count.store(0);
  s.in_service.store(0);
  UnindexAddress(nt);
  s.ClearAddressKey();
  s.ClearEndIp();
  // Counted once when it was allocated, taken back once here, whether its thread ran or
  // it never registered (closed, refused or stale before), or it would hold a place under
  // the terminal limit for good.
  ReleaseAllocation(nt, running);
}

void OnPeerClosed(int nt) {
  AssertMainThread("OnPeerClosed");
  TerminalSlot& s = Slot(nt);
  const int32_t state = s.state.load();
  if (state == kSockFree) return;
  LogLine("VALOR DE K = %d", nt);
  LogLine("CONNECTEDSOCKETS (STATUS) = %d", state);
  if (state == kSockConnected) LogLine("em DATAREADY, SOCKSTAT_CONNECTED, k = %d", nt);
  LogLine("APOS IF, em FD_CLOSE");
  if (s.thread_running.load() != 0) {
    LogLine("Recebeu FD_CLOSE!!! lparam %ld k = %d", 32L, nt);  // the event word of a close
    LogLine("Fechando Handle K= %d", nt);
    LogLine("Fechando Handle Socket=%ld", static_cast<long>(s.thread_index));
    LogLine("Fechando Handle %ld", s.thread_handle);
    LogLine("Fechou SOCKET indice %d", nt);
  }
  ResetSlot(nt);
}

void MwEncerra(int nt) {
  AssertMainThread("MwEncerra");
  LogLine("%s %d", "Vai Encerrar Nodar ", nt);
  TerminalSlot& s = Slot(nt);
  const int k = s.socket_index.load();
  const long fd = Slot(k).socket;
  if (s.thread_running.load() != 0) {
    LogLine("Recebeu MW_ENCERRA lparam %ld k = %d", 0L, k);
    LogLine("Encerrando Thread %ld", static_cast<long>(s.thread_id.load()));
    LogLine("Fechando Socket=%ld", fd);
    LogLine("Fechando Handle %ld", s.thread_handle);
    LogLine("Encerrou indice %d", k);
  }
  if (k != nt && ValidSlot(k)) ResetSlot(k);
  ResetSlot(nt);
}

void FreeSlot(int nt) {
  AssertMainThread("FreeSlot");
  LogLine("Fechando indice %d", nt);
  TerminalSlot& s = Slot(nt);
  if (s.state.load() == kSockConnected) LogLine("em DATAREADY, SOCKSTAT_CONNECTED, k = %d", nt);
  LogLine("APOS IF, em FD_CLOSE");
  if (s.thread_running.load() != 0) LogLine("Fechou SOCKET indice %d", nt);
  ResetSlot(nt);
}

}  // namespace vonel
