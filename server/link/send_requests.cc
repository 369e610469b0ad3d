#include "server/link/send_requests.h"

#include <sys/socket.h>

#include <cerrno>
#include <string>

#include "server/link/connections.h"
#include "server/link/frame.h"
#include "server/link/terminal_link.h"
#include "server/link/terminal_slot.h"
#include "server/startup/operator_log.h"

namespace vonel {

namespace {

// 0x403 and 0x40C on the main thread.
void SendChannel(int nt, TerminalChannel& channel) {
  int32_t n = channel.outgoing_length();
  if (n == 0) return;
  TerminalSlot& s = Slot(nt);
  s.sent.store(1);
  SendBytes(Slot(s.socket_index.load()).socket,
            frame::BuildFrame(frame::kTypeServerData, channel.outgoing(), static_cast<size_t>(n)));
  channel.ClearOutgoing();
  LogLine("%s %d", "Enviou:", nt);
  for (const std::string& line : frame::HexLines(channel.outgoing(), static_cast<size_t>(n))) {
    LogLine("%s", line.c_str());
  }
}

// 0x40E on the main thread.
void SendPoll(int nt) {
  TerminalSlot& s = Slot(nt);
  if (s.comando.outgoing_length() != 0) return;
  SendBytes(Slot(s.socket_index.load()).socket, frame::BuildPoll());
}

}  // namespace

bool SendBytes(int fd, const std::vector<uint8_t>& bytes) {
  if (fd < 0) return false;
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t r = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    sent += static_cast<size_t>(r);
  }
  return true;
}

void RequestSendConsulta(int nt) {
  LinkLoop().Call([nt] { SendChannel(nt, Slot(nt).consulta); });
}

void RequestSendComando(int nt) {
  LinkLoop().Call([nt] { SendChannel(nt, Slot(nt).comando); });
}

void RequestSendPoll(int nt) {
  LinkLoop().Call([nt] { SendPoll(nt); });
}

void RequestEncerra(int nt) {
  LinkLoop().Call([nt] { MwEncerra(nt); });
}

}  // namespace vonel
