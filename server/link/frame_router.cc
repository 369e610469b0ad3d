#include "server/link/frame_router.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>

#include "server/link/connections.h"
#include "server/link/frame.h"
#include "server/link/link_messages.h"
#include "server/link/send_requests.h"
#include "server/link/terminal_link.h"
#include "server/link/terminal_slot.h"
#include "server/log/operator_log.h"
#include "server/protocol/personal_code_bytes.h"

namespace vonel {

namespace {

// Bytes taken from one socket per read event, so that a flood from one terminal does not
// hold up the others (the loop comes back while data remains).
constexpr size_t kReadBudget = 64 * 1024;

bool StillOpen(int nt, int fd) {
  const TerminalSlot& s = Slot(nt);
  return s.socket == fd && s.state.load() == kSockConnected;
}

// The dump of a received frame, its personal code hidden. Frames that are dropped are
// dumped within the log's limit for rejected frames.
void LogReceived(const uint8_t* data, size_t n, bool accepted) {
  const std::span<const uint8_t> bytes(data, n);
  LogDump(bytes, PersonalCodeBytes(bytes, FrameSide::kFromTerminal),
          accepted ? DumpKind::kFrame : DumpKind::kRejected);
}

bool Registration(int nt, uint8_t type, const uint8_t* data, size_t n) {
  TerminalSlot& s = Slot(nt);
  if (s.state.load() != kSockConnected) return true;
  if (s.thread_running.load() != 0) {
    LogLine("Registro repetido ignorado, indice %d", nt);
    return true;
  }
  std::string text;
  if (!frame::RegistrationText(data, n, &text)) {
    LogLine("Registro descartado: texto com mais de 31 caracteres, indice %d", nt);
    return false;
  }
  s.SetRegistration(text);
  std::string end_ip;
  if (!frame::RegistrationAddress(text, &end_ip)) {
    // A frame of sound shape with a text that names no address: dropped, not counted.
    LogLine("Registro descartado: endereco invalido em \"%s\", indice %d", text.c_str(), nt);
    return true;
  }
  // The address a terminal claims is the key under which it is served; it must be the
  // address it connects from, unless the terminals sit behind address translation.
  std::string peer = frame::PeerText(ntohl(s.peer.sin_addr.s_addr));
  if (LinkParams().ipnat == 0 && peer != end_ip) {
    LogLine("Registro recusado: endereco %s na conexao de %s, indice %d", end_ip.c_str(),
            peer.c_str(), nt);
    FreeSlot(nt);
    return true;
  }
  int other = FindSlotByAddress(end_ip, nt);
  if (other >= 0) FreeSlot(other);
  if (!WriteToSlot(nt, frame::BuildRegistrationReply())) return true;
  if (!StartTerminalThread(nt, type, end_ip)) {
    FreeSlot(nt);
    return true;
  }
  LogLine("End Nodar -> %s", end_ip.c_str());
  LogLine("TipoNodar Nodar -> %d", type);
  s.thread_index = nt;
  Listener().connection_count.fetch_add(1);
  s.thread_queue->Post(kMsgStart);
  return true;
}

bool RouteData(int nt, const uint8_t* data, size_t n) {
  TerminalSlot& s = Slot(nt);
  if (n > frame::kChannelSize) {
    LogLine("Mensagem descartada: %d bytes excedem o buffer, indice %d", static_cast<int>(n), nt);
    return false;
  }
  bool accepted = false;
  if (s.in_service.load() == 0) {
    LogTerminalError("Recebeu mensagem em situacao de nao conctado ao BD");
  } else {
    TerminalChannel* channel;
    uint32_t message;
    const char* line;
    const char* name;
    switch (frame::ClassOf(n > 0 ? data[0] : 0)) {
      case frame::PayloadClass::kAction:
        channel = &s.acao;
        message = kMsgAction;
        line = "Recebeu TCP/IP V, O, I, E ou T";
        name = "acoes";
        break;
      case frame::PayloadClass::kReply:
        channel = &s.consulta;
        message = kMsgConsultaData;
        line = "Recebeu TCP/IP  W";
        name = "consulta";
        break;
      default:
        channel = &s.comando;
        message = kMsgCommandAnswer;
        line = "Recebeu TCP/IP  RespComando";
        name = "comando";
        break;
    }
    // Every frame is queued on its channel and handled once, in order: a frame that comes
    // before the terminal thread has read the one before does not overwrite it.
    if (!channel->Push(data, n)) {
      LogLine("Mensagem descartada: fila do canal de %s cheia (%d quadros), indice %d", name,
              static_cast<int>(kChannelQueueLimit), nt);
    } else {
      if (s.thread_queue) s.thread_queue->Post(message);
      LogLine("%s", line);
      accepted = true;
    }
  }
  LogReceived(data, n, accepted);
  return true;
}

// Feeds bytes read from slot nt into its reader and acts on every frame completed.
// False when the slot was closed on the way.
bool Consume(int nt, int fd, const uint8_t* p, size_t n) {
  TerminalSlot& s = Slot(nt);
  while (n > 0) {
    size_t used = 0;
    frame::FrameReader::Result r = s.reader.Feed(p, n, &used);
    p += used;
    n -= used;
    bool good = true;
    switch (r) {
      case frame::FrameReader::Result::kNeedMore:
        continue;
      case frame::FrameReader::Result::kFrame:
        good = DispatchFrame(nt, s.reader.type(), s.reader.data(), s.reader.data_size());
        if (!StillOpen(nt, fd)) return false;
        break;
      case frame::FrameReader::Result::kBadSignature:
        good = false;  // dropped silently, but counted
        break;
      case frame::FrameReader::Result::kBadLength:
        LogLine("Quadro descartado: tamanho total %d, indice %d",
                static_cast<int>(s.reader.total()), nt);
        good = false;
        break;
    }
    s.rejected_in_a_row = good ? 0 : s.rejected_in_a_row + 1;
    if (s.rejected_in_a_row >= kRejectLimit) {
      LogLine("Conexao encerrada: %d quadros invalidos seguidos, indice %d", s.rejected_in_a_row,
              nt);
      FreeSlot(nt);
      return false;
    }
  }
  return true;
}

}  // namespace

void OnReadable(int nt) {
  AssertMainThread("OnReadable");
  const int fd = Slot(nt).socket;
  uint8_t buffer[4096];
  size_t taken = 0;
  while (taken < kReadBudget) {
    ssize_t r = recv(fd, buffer, sizeof buffer, 0);
    if (r > 0) {
      taken += static_cast<size_t>(r);
      if (!Consume(nt, fd, buffer, static_cast<size_t>(r))) return;
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // Closed by the peer (a frame it left half-sent is dropped) or broken.
    OnPeerClosed(nt);
    return;
  }
}

bool DispatchFrame(int nt, uint8_t type, const uint8_t* data, size_t n) {
  AssertMainThread("DispatchFrame");
  if (type == frame::kTypeRegistration || type == frame::kTypeRegistration10) {
    return Registration(nt, type, data, n);
  }
  if (type == frame::kTypeData) return RouteData(nt, data, n);
  if (frame::IsIgnoredType(type)) return true;
  // A type this server does not know (a newer terminal's) is dropped, but it is a frame of
  // sound shape: it does not count towards the limit of malformed frames.
  LogLine("Mensagem Inválida!!! %d bytes Acao = %c", static_cast<int>(n), n > 0 ? data[0] : ' ');
  return true;
}

}  // namespace vonel
