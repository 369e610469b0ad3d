/*
 * Frames a simulated terminal's traffic over TCP. Each frame is a six-byte header (signature at
 * byte 0, total length low byte first at bytes 2-3, type at byte 4) followed by the payload.
 * Terminal owns one socket and an input buffer in_: Fill appends whatever recv returns, and
 * ReadFrame cuts whole frames off the front. ReadData, WaitClosed and Initialise all read through
 * in_, so reads stay aligned on frame boundaries. StartUp runs Connect, Register and Initialise in
 * that order, and Fleet gives each terminal a thread that retries start-up and then answers type-2
 * commands until Stop.
 */
#include "tools/nodar-sim/nodar_sim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "tools/nodar-sim/commands.h"

namespace vonel::sim {

namespace {

constexpr uint8_t kSignature = 0xCC;
// Bytes before the payload; the length field counts them too, so an empty payload gives a total of
// 6.
constexpr size_t kHeader = 6;
constexpr char kReply[] = "Connectado ao HOST!!!";

// Steady clock, so the deadlines computed from it do not jump when the wall clock is set.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::string PaddedAddress(const std::string& dotted) {
  in_addr a{};
  if (inet_pton(AF_INET, dotted.c_str(), &a) != 1) return "";
  uint32_t v = ntohl(a.s_addr);
  char text[20];
  snprintf(text, sizeof text, "%03u.%03u.%03u.%03u", v >> 24 & 0xff, v >> 16 & 0xff, v >> 8 & 0xff,
           v & 0xff);
  return text;
}

// Bytes 1 and 5 stay zero. A one-byte payload gives total 7, stored as out[2]=7, out[3]=0.
std::vector<uint8_t> BuildFrame(uint8_t type, const std::vector<uint8_t>& data) {
  size_t total = kHeader + data.size();
  std::vector<uint8_t> out(total, 0);
  out[0] = kSignature;
  out[2] = static_cast<uint8_t>(total & 0xff);
  out[3] = static_cast<uint8_t>(total >> 8);
  out[4] = type;
  if (!data.empty()) std::memcpy(out.data() + kHeader, data.data(), data.size());
  return out;
}

// Gives "tipo 7, 2 bytes: 2E 00"; each " %02X" needs 3 characters plus NUL, hence hex[4].
std::string Describe(const Frame& f) {
  std::string text =
      "tipo " + std::to_string(f.type) + ", " + std::to_string(f.data.size()) + " bytes:";
  for (uint8_t b : f.data) {
    char hex[4];
    snprintf(hex, sizeof hex, " %02X", b);
    text += hex;
  }
  return text;
}

Terminal::Terminal(Options options) : options_(std::move(options)) {
  // An empty local, or one that is not dotted IPv4, leaves address empty, since PaddedAddress then
  // returns "".
  if (options_.address.empty()) options_.address = PaddedAddress(options_.local);
}

Terminal::~Terminal() { Close(); }

bool Terminal::Connect() {
  // Drops any earlier socket and its buffered bytes, so leftovers from a previous connection are
  // never parsed as frames of this one.
  Close();
  closed_ = false;
  in_.clear();
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  if (!options_.local.empty()) {
    // Its port, once in TIME_WAIT, must not keep a server from binding it.
    int one = 1;
    // Binding with port 0 picks the source address only; the kernel still chooses the port.
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (inet_pton(AF_INET, options_.local.c_str(), &local.sin_addr) != 1 ||
        bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      Close();
      return false;
    }
  }
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<uint16_t>(options_.port));
  if (inet_pton(AF_INET, options_.server.c_str(), &server.sin_addr) != 1 ||
      connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    Close();
    return false;
  }
  if (trace) trace("conectado de " + options_.local);
  return true;
}

bool Terminal::Register() {
  std::string text = options_.prefix + options_.address;
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  return SendFrame(options_.type, data);
}

bool Terminal::SendFrame(uint8_t type, const std::vector<uint8_t>& data) {
  // Traces the payload before framing, so the line shows type and data, not header bytes.
  if (trace) trace("enviou " + Describe(Frame{type, data}));
  return SendRaw(BuildFrame(type, data));
}

// send may write part of the buffer, so it loops from `sent`. EINTR is retried. MSG_NOSIGNAL turns
// a closed peer into an error return instead of SIGPIPE.
bool Terminal::SendRaw(const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    ssize_t r = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    sent += static_cast<size_t>(r);
  }
  return fd_ >= 0;
}

// Reads what is there (waiting up to timeout_ms for something). False on time-out or close.
bool Terminal::Fill(int timeout_ms) {
  // Once closed_ is set, nothing is read again until Connect resets it.
  if (fd_ < 0 || closed_) return false;
  pollfd p{fd_, POLLIN, 0};
  int r = poll(&p, 1, timeout_ms);
  // A time-out or a poll error returns false without marking the connection closed.
  if (r <= 0) return false;
  uint8_t buffer[4096];
  ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
  // recv returns 0 on an orderly shutdown; an error is treated the same way.
  if (n <= 0) {
    closed_ = true;
    if (trace) trace("conexao encerrada pelo servidor");
    return false;
  }
  in_.insert(in_.end(), buffer, buffer + n);
  return true;
}

// Bytes CC 00 07 00 02 00 41 yield type 2 with data {41}. Bytes past `total` stay in in_ for the
// next call.
bool Terminal::ReadFrame(Frame* f, int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    if (in_.size() >= kHeader) {
      size_t total = in_[2] | static_cast<size_t>(in_[3]) << 8;
      if (in_[0] != kSignature || total < kHeader) {
        if (trace) trace("quadro invalido recebido");
        // The bad bytes stay in in_, so every later call fails here too.
        closed_ = true;  // the stream is lost
        return false;
      }
      if (in_.size() >= total) {
        f->type = in_[4];
        f->data.assign(in_.begin() + kHeader, in_.begin() + static_cast<long>(total));
        in_.erase(in_.begin(), in_.begin() + static_cast<long>(total));
        if (trace) trace("recebeu " + Describe(*f));
        return true;
      }
    }
    // One deadline spans all fills, so several partial reads cannot stretch the wait past
    // timeout_ms.
    int64_t left = deadline - NowMs();
    if (left <= 0 || !Fill(static_cast<int>(left))) return false;
  }
}

// Type-9 frames only bump polls_. Frames of any other type except 2 are dropped silently.
bool Terminal::ReadData(Frame* f, int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    int64_t left = deadline - NowMs();
    if (left < 0 || !ReadFrame(f, static_cast<int>(left))) return false;
    if (f->type == 9) {
      ++polls_;
      continue;
    }
    if (f->type == 2) return true;
  }
}

bool Terminal::WaitClosed(int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  while (!closed_) {
    int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    Fill(static_cast<int>(left));
    // The content is of no interest here, so each fill is discarded.
    in_.clear();
  }
  return true;
}

// Does not touch closed_, which reflects only a server close or a bad frame.
void Terminal::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool Terminal::Initialise(int timeout_ms, std::string* error) {
  // One deadline covers both the registration reply and the initialisation command.
  const int64_t deadline = NowMs() + timeout_ms;
  Frame f;
  if (!ReadFrame(&f, timeout_ms)) {
    *error =
        closed_ ? "conexao encerrada antes da resposta ao registro" : "sem resposta ao registro";
    return false;
  }
  // sizeof includes kReply's terminating NUL, so the expected payload ends with a zero byte.
  std::vector<uint8_t> reply(kReply, kReply + sizeof kReply);
  if (f.type != 2 || f.data != reply) {
    *error = "resposta ao registro inesperada: " + Describe(f);
    return false;
  }
  int64_t left = deadline - NowMs();
  if (left <= 0 || !ReadData(&f, static_cast<int>(left))) {
    *error = closed_ ? "conexao encerrada antes da inicializacao" : "sem comando de inicializacao";
    return false;
  }
  // The command must be exactly the single byte '.'.
  if (f.data != std::vector<uint8_t>{'.'}) {
    *error = "comando de inicializacao inesperado: " + Describe(f);
    return false;
  }
  ++init_commands_;
  switch (options_.init) {
    case InitAnswer::kRight:
      return SendData({'.'});
    case InitAnswer::kWrong:
      return SendData({'!'});
    case InitAnswer::kSilent:
      return true;
  }
  return true;
}

bool Terminal::StartUp(int timeout_ms, std::string* error) {
  if (!Connect()) {
    *error = "conexao recusada";
    return false;
  }
  if (!Register()) {
    *error = "registro nao enviado";
    return false;
  }
  return Initialise(timeout_ms, error);
}

struct Fleet::Member {
  std::thread thread;
};

Fleet::Fleet(FleetOptions options) : options_(std::move(options)) {}

Fleet::~Fleet() { Stop(); }

FleetResult Fleet::Start() {
  in_addr first{};
  inet_pton(AF_INET, options_.first_local.c_str(), &first);
  for (int i = 0; i < options_.count; ++i) {
    Options o = options_.base;
    in_addr a{};
    a.s_addr = htonl(ntohl(first.s_addr) + static_cast<uint32_t>(i));
    char local[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a, local, sizeof local);
    o.local = local;
    // Cleared so each Terminal derives its own padded address from its local.
    o.address.clear();
    auto* m = new Member;
    members_.push_back(m);
    // The lambda captures o by value; members live on the heap, so the thread objects stay in
    // place as members_ grows.
    m->thread = std::thread([this, o] {
      Terminal t(o);
      const int64_t deadline = NowMs() + options_.deadline_ms;
      bool ok = false;
      int attempts = 0;
      while (!ok && !stop_.load() && NowMs() < deadline) {
        std::string why;
        ++attempts;
        if (options_.max_starting > 0) {
          std::unique_lock<std::mutex> lock(mu_);
          // Gate: waits until fewer than max_starting attempts run. The count drops and waiters
          // are woken after every attempt, whether it succeeded or not.
          cv_.wait(lock, [&] { return starting_ < options_.max_starting; });
          ++starting_;
        }
        ok = t.StartUp(options_.startup_timeout_ms, &why);
        if (options_.max_starting > 0) {
          std::lock_guard<std::mutex> lock(mu_);
          --starting_;
          cv_.notify_all();
        }
        if (!ok) {
          t.Close();
          // Back-off of 20 + (attempts % 7) * 10 ms: attempt 1 waits 30, attempt 6 waits 80,
          // attempt 7 waits 20, so retries spread out.
          std::this_thread::sleep_for(std::chrono::milliseconds(20 + attempts % 7 * 10));
        }
      }
      {
        std::lock_guard<std::mutex> lock(mu_);
        // Each thread settles exactly once, in service or not, so Start's wait ends even when some
        // give up.
        ++settled_;
        result_.attempts += attempts;
        if (ok) ++result_.in_service;
        cv_.notify_all();
      }
      Frame f;
      while (ok && !stop_.load() && !t.closed()) {
        // The 100 ms read keeps stop_ checked often. Non-type-2 frames get no answer, nor does a
        // command for which CommandAnswer returns nothing.
        if (!t.ReadFrame(&f, 100) || f.type != 2) continue;
        if (std::optional<Bytes> answer = CommandAnswer(f.data, o.commands)) t.SendData(*answer);
      }
      t.Close();
    });
  }
  std::unique_lock<std::mutex> lock(mu_);
  // Returns a copy of result_ taken under mu_; the threads keep running until Stop.
  cv_.wait(lock, [&] { return settled_ == options_.count; });
  return result_;
}

void Fleet::Stop() {
  // Set before joining so each service loop sees it within one 100 ms read.
  stop_.store(true);
  for (Member* m : members_) {
    if (m->thread.joinable()) m->thread.join();
    delete m;
  }
  members_.clear();
}

}  // namespace vonel::sim
