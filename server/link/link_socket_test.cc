// The link in this process on real sockets on 127.0.0.1, with a stand-in for the
// terminal threads: frames that the socket cannot take at once, the count of registered
// terminals when a thread cannot be started, which frames count as malformed, and the
// ageing of connections that never register.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "common/param_file.h"
#include "platform/event_loop.h"
#include "server/link/connections.h"
#include "server/link/frame.h"
#include "server/link/link_messages.h"
#include "server/link/send_requests.h"
#include "server/link/terminal_link.h"
#include "server/link/terminal_slot.h"
#include "server/log/log_capture.h"
#include "tools/nodar-sim/nodar_sim.h"

namespace vonel {
namespace {

using Bytes = std::vector<uint8_t>;

int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  close(fd);
  return ntohs(a.sin_port);
}

template <typename Pred>
bool WaitFor(Pred pred, int timeout_ms = 5000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class LinkSocketTest : public ::testing::Test {
 protected:
  // A link on a free port whose terminal threads are stand-ins: a registration is taken
  // while `start_ok` says so, and the queue each one would get is kept.
  void SetUp() override {
    SetLinkTimings(LinkTimings{20});  // one link second is 20 ms here
    SetTerminalStarter([this](int nt, std::shared_ptr<MessageQueue> queue) {
      if (!start_ok_) return false;
      queues_[nt] = std::move(queue);
      return true;
    });
    params_.porta = FreePort();
    params_.terminal_limit = 10;
    params_.table_size = 20;
    ASSERT_TRUE(CreateTerminalLink(loop_, params_));
    main_ = std::thread([this] { loop_.Run(); });
  }
  void TearDown() override {
    loop_.Call([] { CloseTerminalLink(); });
    loop_.Quit();
    main_.join();
    SetTerminalStarter(nullptr);
    SetLinkTimings(LinkTimings{});
  }

  sim::Options At(const std::string& local) {
    sim::Options o;
    o.port = params_.porta;
    o.local = local;
    return o;
  }
  // On the main thread, as the link's own code runs.
  template <typename F>
  auto OnLoop(F f) {
    decltype(f()) result{};
    loop_.Call([&] { result = f(); });
    return result;
  }

  LogCapture log_{LogCapture::kProcessWriters};
  EventLoop loop_;
  std::thread main_;
  VonelParams params_;
  bool start_ok_ = true;
  std::shared_ptr<MessageQueue> queues_[21];
};

// A terminal that does not read for a while: what its socket cannot take at once waits
// whole with the slot and goes out, in order, when the socket is writable again. No frame
// is left half-sent.
TEST_F(LinkSocketTest, FramesTheSocketCannotTakeAtOnceGoOutWholeAndInOrder) {
  sim::Terminal t(At("127.0.0.5"));
  ASSERT_TRUE(t.Connect());
  ASSERT_TRUE(t.Register());
  sim::Frame reply;
  ASSERT_TRUE(t.ReadFrame(&reply, 5000));  // "Connectado ao HOST!!!"
  ASSERT_TRUE(WaitFor([&] { return queues_[0] != nullptr; }));

  // Frames of 1000 bytes, numbered, until the socket has refused part of one.
  int frames = 0;
  while (OnLoop([] { return Slot(0).unsent.size(); }) == 0 && frames < 5000) {
    Bytes payload(1000, static_cast<uint8_t>(frames));
    payload[0] = 'Y';
    ASSERT_TRUE(RequestSendData(0, payload));
    ++frames;
  }
  ASSERT_GT(OnLoop([] { return Slot(0).unsent.size(); }), 0u) << "the socket never filled";
  // A few more behind the first that did not fit: they queue behind it.
  for (int i = 0; i < 5; ++i, ++frames) {
    Bytes payload(1000, static_cast<uint8_t>(frames));
    payload[0] = 'Y';
    ASSERT_TRUE(RequestSendData(0, payload));
  }
  for (int i = 0; i < frames; ++i) {
    sim::Frame f;
    ASSERT_TRUE(t.ReadFrame(&f, 5000)) << "frame " << i << " of " << frames;
    ASSERT_EQ(f.type, 2);
    ASSERT_EQ(f.data.size(), 1000u) << "frame " << i;
    EXPECT_EQ(f.data[1], static_cast<uint8_t>(i)) << "frame " << i;
  }
  EXPECT_TRUE(WaitFor([&] { return OnLoop([] { return Slot(0).unsent.empty(); }); }));
  EXPECT_EQ(OnLoop([] { return Slot(0).state.load(); }), kSockConnected);
}

// A peer that takes nothing while more than the limit waits for it is disconnected, with a
// line that says why; it never holds the main thread.
TEST_F(LinkSocketTest, PeerThatTakesNothingIsDisconnected) {
  sim::Terminal t(At("127.0.0.6"));
  ASSERT_TRUE(t.Connect());
  ASSERT_TRUE(t.Register());
  ASSERT_TRUE(WaitFor([&] { return queues_[0] != nullptr; }));
  // The kernel takes some megabytes first.
  bool ok = true;
  for (int i = 0; i < 100000 && ok; ++i) ok = RequestSendData(0, Bytes(1000, 'Y'));
  EXPECT_FALSE(ok);
  EXPECT_TRUE(log_.HasPrefix("Conexao encerrada: o terminal nao recebe ("));
  EXPECT_TRUE(t.WaitClosed(5000));
}

// The count of registered terminals goes up with each started thread, and down only for
// those it counted: a thread that could not be started takes nothing off.
TEST_F(LinkSocketTest, FailedThreadCreationLeavesTheRegisteredCountAlone) {
  sim::Terminal first(At("127.0.0.7"));
  ASSERT_TRUE(first.Connect());
  ASSERT_TRUE(first.Register());
  ASSERT_TRUE(WaitFor([&] { return Listener().connection_count.load() == 1; }));

  start_ok_ = false;
  sim::Terminal second(At("127.0.0.8"));
  ASSERT_TRUE(second.Connect());
  ASSERT_TRUE(second.Register());
  EXPECT_TRUE(second.WaitClosed(5000));
  EXPECT_TRUE(WaitFor([] { return ConnectedCount() == 1; }));
  EXPECT_TRUE(log_.Has("Falha criando o processo do terminal, indice 1"));
  EXPECT_EQ(Listener().connection_count.load(), 1);
}

// Only frames of an impossible shape count towards the limit of malformed frames: frames
// of a type the server does not know (a newer terminal's) are logged and dropped, and the
// terminal stays.
TEST_F(LinkSocketTest, UnknownFrameTypesAreDroppedButNotCountedAsMalformed) {
  sim::Terminal t(At("127.0.0.9"));
  ASSERT_TRUE(t.Connect());
  ASSERT_TRUE(t.Register());
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(t.SendFrame(8, {'Q'}));
  ASSERT_TRUE(WaitFor([&] { return log_.Count("Mensagem Inválida!!! 1 bytes Acao = Q") == 15; }));
  EXPECT_FALSE(t.WaitClosed(100));
  // Ten bad signatures in a row close it.
  Bytes bad = frame::BuildFrame(7, nullptr, 0);
  bad[0] = 0xAB;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(t.SendRaw(bad));
  EXPECT_TRUE(t.WaitClosed(5000));
}

// A connection that never registers is stale after three seconds of the link (here 60
// ms of the monotonic clock): the next accept frees it.
TEST_F(LinkSocketTest, ConnectionThatNeverRegistersIsFreedAfterThreeLinkSeconds) {
  sim::Terminal silent(At("127.0.0.10"));
  ASSERT_TRUE(silent.Connect());
  ASSERT_TRUE(WaitFor([&] { return log_.Has("!!!!!!!!Indice Encontrado -> 0 !!!!!!!"); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  sim::Terminal next(At("127.0.0.11"));
  ASSERT_TRUE(next.Connect());
  EXPECT_TRUE(silent.WaitClosed(5000));
}

}  // namespace
}  // namespace vonel
