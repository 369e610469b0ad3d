/*
 * Reports the watchdog's state to the service manager over the datagram socket named by
 * NOTIFY_SOCKET. The constructor checks the variable once and opens the socket, and each Set sends
 * "STATUS=" with the state's text; without a usable variable the state is only kept.
 */
#include "service/service_status.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace vonel::servvonel {

const char* StateText(ServiceState state) {
  switch (state) {
    case ServiceState::kRunning:
      return "Em execução";
    case ServiceState::kPaused:
      return "Em pausa";
    case ServiceState::kStopping:
      return "Parando";
  }
  return "";
}

ServiceStatus::ServiceStatus() {
  const char* path = std::getenv("NOTIFY_SOCKET");
  // A leading '@' names an abstract socket.
  if (path != nullptr && (path[0] == '/' || path[0] == '@') &&
      std::strlen(path) < sizeof(sockaddr_un::sun_path)) {
    socket_path_ = path;
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  }
}

ServiceStatus::~ServiceStatus() {
  if (fd_ >= 0) close(fd_);
}

void ServiceStatus::Set(ServiceState state) {
  state_ = state;
  if (fd_ < 0) return;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, socket_path_.data(), socket_path_.size());
  // An abstract socket's address starts with a NUL byte in place of the '@', and its length counts
  // only the name's bytes, so the length below is not sizeof addr.
  if (addr.sun_path[0] == '@') addr.sun_path[0] = '\0';
  const socklen_t len =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socket_path_.size());
  const std::string message = std::string("STATUS=") + StateText(state);
  // A manager that is not listening changes nothing for the watchdog.
  ssize_t n = sendto(fd_, message.data(), message.size(), MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&addr), len);
  (void)n;
}

}  // namespace vonel::servvonel
