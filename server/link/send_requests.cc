/*
 * Puts terminal frames on non-blocking sockets from the main thread, and terminal threads reach it
 * through the Request functions, which run their work on the link loop. WriteToSlot writes at
 * once, or queues behind bytes that already wait in the slot's unsent buffer. A partial write
 * keeps the rest and asks the loop for writability. FlushUnsent then drains the buffer and drops
 * that interest once it is empty.
 */
#include "server/link/send_requests.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "server/link/connections.h"
#include "server/link/frame.h"
#include "server/link/terminal_link.h"
#include "server/link/terminal_slot.h"
#include "server/log/operator_log.h"
#include "server/protocol/personal_code_bytes.h"

namespace vonel {

namespace {

constexpr uint32_t kReadEvents = EPOLLIN | EPOLLRDHUP;

bool Open(const TerminalSlot& s) { return s.socket >= 0 && s.state.load() == kSockConnected; }

// Writes from `data` what the socket takes now. Returns how many bytes went out, or -1
// when the connection is broken.
ssize_t WriteSome(int fd, const uint8_t* data, size_t n) {
  size_t sent = 0;
  while (sent < n) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE, and MSG_DONTWAIT keeps
    // the main thread from blocking. A return of 0 falls through to -1.
    const ssize_t r = send(fd, data + sent, n - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r > 0) {
      sent += static_cast<size_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return -1;
  }
  return static_cast<ssize_t>(sent);
}

void Broken(int nt) {
  LogLine("Falha no envio ao terminal, indice %d: %s", nt, std::strerror(errno));
  OnPeerClosed(nt);
}

// The main thread's handling of 0x403 and 0x40C.
bool SendData(int nt, std::span<const uint8_t> payload) {
  TerminalSlot& s = Slot(nt);
  s.sent.store(1);
  // Frames for nt go out on the socket of slot socket_index, which may be a different slot from
  // nt.
  const int k = s.socket_index.load();
  if (!Open(Slot(k))) return false;
  const bool ok =
      WriteToSlot(k, frame::BuildFrame(frame::kTypeServerData, payload.data(), payload.size()));
  LogLine("%s %d", "Enviou:", nt);
  LogDump(payload, PersonalCodeBytes(payload, FrameSide::kToTerminal));
  return ok;
}

}  // namespace

bool WriteToSlot(int nt, std::span<const uint8_t> bytes) {
  AssertMainThread("WriteToSlot");
  TerminalSlot& s = Slot(nt);
  if (!Open(s)) return false;
  if (!s.unsent.empty()) {
    // Behind what waits already: the frames keep their order.
    if (s.unsent.size() + bytes.size() > kUnsentLimit) {
      LogLine("Conexao encerrada: o terminal nao recebe (%zu bytes pendentes), indice %d",
              s.unsent.size() + bytes.size(), nt);
      OnPeerClosed(nt);
      return false;
    }
    s.unsent.insert(s.unsent.end(), bytes.begin(), bytes.end());
    return true;
  }
  const ssize_t sent = WriteSome(s.socket, bytes.data(), bytes.size());
  if (sent < 0) {
    Broken(nt);
    return false;
  }
  if (static_cast<size_t>(sent) < bytes.size()) {
    // EPOLLOUT is added to the read events so that the loop reports when the rest can go.
    s.unsent.assign(bytes.begin() + sent, bytes.end());
    LinkLoop().Modify(s.socket, kReadEvents | EPOLLOUT);
  }
  return true;
}

bool FlushUnsent(int nt) {
  AssertMainThread("FlushUnsent");
  TerminalSlot& s = Slot(nt);
  if (!Open(s)) return false;
  if (s.unsent.empty()) {
    LinkLoop().Modify(s.socket, kReadEvents);
    return true;
  }
  const ssize_t sent = WriteSome(s.socket, s.unsent.data(), s.unsent.size());
  if (sent < 0) {
    Broken(nt);
    return false;
  }
  // Only the bytes taken are removed, and while some remain EPOLLOUT stays set.
  s.unsent.erase(s.unsent.begin(), s.unsent.begin() + sent);
  if (s.unsent.empty()) LinkLoop().Modify(s.socket, kReadEvents);
  return true;
}

void SendOnce(int fd, const std::vector<uint8_t>& bytes) {
  if (fd >= 0) WriteSome(fd, bytes.data(), bytes.size());
}

bool RequestSendData(int nt, std::span<const uint8_t> payload) {
  bool ok = false;
  // ok is captured by reference: the caller reads it after Call returns, holding SendData's
  // result.
  LinkLoop().Call([&] { ok = SendData(nt, payload); });
  return ok;
}

void RequestSendPoll(int nt) {
  LinkLoop().Call([nt] {
    const int k = Slot(nt).socket_index.load();
    WriteToSlot(k, frame::BuildPoll());
  });
}

void RequestEncerra(int nt) {
  LinkLoop().Call([nt] { MwEncerra(nt); });
}

}  // namespace vonel
