#include "server/link/terminal_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/startup/operator_log.h"

namespace vonel {

namespace {

int OpenListener(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 5) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool CreateTerminalLink(EventLoop& loop, const VonelParams& params) {
  int fd = OpenListener(params.porta);
  if (fd < 0) {
    LogLine("Erro abrindo porta %d para os terminais", params.porta);
    return false;
  }
  loop.Watch(fd, EPOLLIN, [fd, &loop](uint32_t) {
    for (;;) {
      int conn = accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (conn < 0) return;
      loop.Watch(conn, EPOLLIN | EPOLLRDHUP, [conn, &loop](uint32_t events) {
        char buf[2054];
        ssize_t n = read(conn, buf, sizeof buf);
        if (n == 0 || (n < 0 && errno != EAGAIN) || (events & (EPOLLRDHUP | EPOLLHUP))) {
          loop.Unwatch(conn);
          close(conn);
        }
      });
    }
  });
  return true;
}

void RefreshStatusLists() {}

}  // namespace vonel
