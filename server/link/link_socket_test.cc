// The link in this process on real sockets on 127.0.0.1, with a stand-in for the
// terminal threads: frames that the socket cannot take at once, the count of registered
// terminals when a thread cannot be started, which frames count as malformed, and the
// ageing of connections that never register.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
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
#include "tests/support/server_fixture.h"
#include "tools/nodar-sim/nodar_sim.h"

namespace vonel {
namespace {

using Bytes = std::vector<uint8_t>;

// The link's second is shortened to a few milliseconds here, so a wait looks often: a
// slower look could miss a state that lasts only a few link seconds.
bool WaitFor(const std::function<bool()>& done, int timeout_ms = 5000) {
  return testproc::WaitFor(done, timeout_ms, 2);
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
    params_.porta = testproc::FreeTcpPort();
    params_.terminal_limit = 10;
    params_.table_size = 20;
    Configure(&params_);
    queues_.resize(static_cast<size_t>(params_.table_size) + 1);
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

  // Whether slot nt's stand-in thread was started (the starter runs on the loop's thread).
  bool HasThread(int nt) {
    return OnLoop([&] { return queues_[static_cast<size_t>(nt)] != nullptr; });
  }
  // Settings of a test's own, before the link is created.
  virtual void Configure(VonelParams*) {}

  LogCapture log_{LogCapture::kProcessWriters};
  EventLoop loop_;
  std::thread main_;
  VonelParams params_;
  std::atomic<bool> start_ok_{true};
  std::vector<std::shared_ptr<MessageQueue>> queues_;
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
  ASSERT_TRUE(WaitFor([&] { return HasThread(0); }));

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
  ASSERT_TRUE(WaitFor([&] { return HasThread(0); }));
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

// One address holds at most SEMREGISTRO connections that have not registered (4 without
// IPNAT): the next is refused as a connection without a slot is (the registration reply,
// then closed), while other addresses are taken as before. A connection of the address
// that closes, or turns stale, makes room again.
TEST_F(LinkSocketTest, OneAddressHoldsAtMostItsCapOfUnregisteredConnections) {
  ASSERT_EQ(params_.pre_registration_cap, kPreRegistrationCap);
  std::vector<std::unique_ptr<sim::Terminal>> silent;
  for (int i = 0; i < kPreRegistrationCap; ++i) {
    silent.push_back(std::make_unique<sim::Terminal>(At("127.0.0.20")));
    ASSERT_TRUE(silent.back()->Connect());
  }
  ASSERT_TRUE(WaitFor([&] { return ConnectedCount() == kPreRegistrationCap; }));

  sim::Terminal refused(At("127.0.0.20"));
  ASSERT_TRUE(refused.Connect());
  sim::Frame reply;
  ASSERT_TRUE(refused.ReadFrame(&reply, 5000));
  EXPECT_EQ(reply.type, 2);
  EXPECT_TRUE(refused.WaitClosed(5000));
  EXPECT_TRUE(log_.Has("Conexao recusada: 127.000.000.020 ja tem 4 conexoes sem registro"));
  EXPECT_EQ(ConnectedCount(), kPreRegistrationCap);

  // Another address is not held back.
  sim::Terminal other(At("127.0.0.21"));
  ASSERT_TRUE(other.Connect());
  ASSERT_TRUE(other.Register());
  ASSERT_TRUE(WaitFor([&] { return Listener().connection_count.load() == 1; }));

  // One of the address's connections closes: room for one more.
  silent[0]->Close();
  ASSERT_TRUE(WaitFor([&] {
    return log_.Has("Conexoes de 127.000.000.020 abaixo do limite sem registro: 1 recusadas");
  }));
  sim::Terminal next(At("127.0.0.20"));
  ASSERT_TRUE(next.Connect());
  EXPECT_FALSE(next.WaitClosed(20));
  EXPECT_EQ(ConnectedCount(), 1 + kPreRegistrationCap);

  // Once they have turned stale (three link seconds, 60 ms here) they no longer count: a
  // whole new set is taken, and the stale ones are closed.
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  std::vector<std::unique_ptr<sim::Terminal>> later;
  for (int i = 0; i < kPreRegistrationCap; ++i) {
    later.push_back(std::make_unique<sim::Terminal>(At("127.0.0.20")));
    ASSERT_TRUE(later.back()->Connect());
  }
  EXPECT_TRUE(next.WaitClosed(5000));
  for (size_t i = 1; i < silent.size(); ++i) EXPECT_TRUE(silent[i]->WaitClosed(5000));
  EXPECT_TRUE(WaitFor([] { return ConnectedCount() == 1 + kPreRegistrationCap; }))
      << ConnectedCount();
  EXPECT_EQ(log_.CountPrefix("Conexao recusada: "), 1);
}

// Behind address translation (IPNAT=1) a fleet shares one address. Each terminal registers
// as soon as it is connected, so a fleet that reconnects at once keeps few connections
// unregistered at a time: every terminal is taken on its first attempt, none refused.
class NatLinkSocketTest : public LinkSocketTest {
 protected:
  static constexpr int kFleet = 400;
  void Configure(VonelParams* p) override {
    // Seconds of their true length: under a slow build a registration may take longer
    // than three shortened seconds to be read, and the connection would turn stale.
    SetLinkTimings(LinkTimings{});
    p->ipnat = 1;
    p->pre_registration_cap = kPreRegistrationCapNat;
    p->terminal_limit = kFleet;
    p->table_size = TableSizeFor(kFleet);
  }
};

TEST_F(NatLinkSocketTest, FleetBehindOneAddressReconnectingAtOnceIsNotHeldBack) {
  std::vector<std::unique_ptr<sim::Terminal>> fleet;
  for (int i = 0; i < kFleet; ++i) {
    sim::Options o = At("127.0.0.30");
    o.address =
        sim::PaddedAddress("10.0." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1));
    fleet.push_back(std::make_unique<sim::Terminal>(o));
  }
  std::atomic<int> registered{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (auto& t : fleet) {
    threads.emplace_back([&, term = t.get()] {
      while (!go.load()) std::this_thread::yield();
      if (term->Connect() && term->Register()) registered.fetch_add(1);
    });
  }
  go.store(true);
  for (auto& th : threads) th.join();
  EXPECT_EQ(registered.load(), kFleet);
  EXPECT_TRUE(WaitFor([&] { return Listener().connection_count.load() == kFleet; }, 10000))
      << Listener().connection_count.load() << " of " << kFleet << " registered";
  EXPECT_FALSE(log_.HasPrefix("Conexao recusada: "));
}

}  // namespace
}  // namespace vonel
