/*
 * Tests the protocol timers against a manual clock. Each test makes a connection table and timer
 * records, and gives slots a queue driven by the fixture's clock. It then starts timers, advances
 * the clock and pumps the slot's queue so that due expiries run on the test's thread. Routines
 * record their slot in a global list, and a line observer captures the operator log so that expiry
 * and failure lines can be checked word for word.
 */
#include "server/link/protocol_timers.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "server/link/terminal_slot.h"
#include "server/startup/operator_log.h"

namespace vonel {
namespace {

std::vector<int> fired;  // slots whose routine ran, in order

void Record(int nt) { fired.push_back(nt); }

class ProtocolTimersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fired.clear();
    SetLineObserver([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mu_);
      lines_.push_back(line);
    });
  }
  void TearDown() override {
    SetLineObserver({});
    // The queues run on this test's clock: they go with it.
    for (int nt = 0; nt <= TableSize(); ++nt) Slot(nt).own_queue.reset();
  }

  void Prepare(int limit, int table_size) {
    ASSERT_EQ(CreateConnectionTable(limit, table_size), table_size);
    CreateTimerRecords(table_size + 1);
  }
  // Gives slot nt a fresh queue driven by the test clock, plus the thread serial number that
  // StopTimer's failure line prints as HandWin.
  MessageQueue& QueueOf(int nt, uint32_t thread_id) {
    Slot(nt).own_queue = std::make_shared<MessageQueue>(clock_);
    Slot(nt).thread_id = thread_id;
    return *Slot(nt).own_queue;
  }
  // Lets the slot's thread run what is due, as its message loop would.
  void Pump(int nt) {
    Message m;
    // Takes messages with a zero wait until none is left, which also consumes the timer message
    // that each expiry posts.
    while (Slot(nt).own_queue->GetFor(&m, 0) == MessageQueue::GetResult::kMessage) {
    }
  }
  bool Logged(const std::string& line) {
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& l : lines_) {
      if (l == line) return true;
    }
    return false;
  }
  bool LoggedPrefix(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& l : lines_) {
      // rfind from position 0 can only match at the start, so this is a starts-with test.
      if (l.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  ManualClock clock_;
  std::mutex mu_;
  std::vector<std::string> lines_;
};

TEST_F(ProtocolTimersTest, RestartedTimerFiresOnceAfterTheNewPeriod) {
  Prepare(10, 20);
  QueueOf(7, 42);
  StartTimer(7, ConsultaTimer(7), 30, Record);
  // Twenty of the thirty seconds pass. Restarting replaces the deadline, so the routine is due
  // 30000 ms after the restart, not 10000 ms later.
  clock_.Advance(20000);
  Pump(7);
  StartTimer(7, ConsultaTimer(7), 30, Record);  // restart
  clock_.Advance(29999);
  Pump(7);
  EXPECT_TRUE(fired.empty());
  clock_.Advance(1);
  Pump(7);
  EXPECT_EQ(fired, std::vector<int>{7});
  // Identifier 8 is index 7 plus one, and Ender-> prints the routine's address as an integer.
  EXPECT_TRUE(Logged("Ocorreu Timeout idEvent 8 Ender-> " +
                     std::to_string(reinterpret_cast<intptr_t>(&Record)) + " Nut->7"));
  // Two more minutes still give one call, because the expiry stopped the timer before running the
  // routine.
  clock_.Advance(120000);
  Pump(7);
  EXPECT_EQ(fired, std::vector<int>{7});  // one-shot
  EXPECT_FALSE(TimerRunning(7, ConsultaTimer(7)));
}

TEST_F(ProtocolTimersTest, FiredCommandTimerIsStoppedAndStoppingAgainOnlyLogs) {
  Prepare(10, 20);
  QueueOf(7, 42);
  StartTimer(7, ComandoTimer(7), 20, Record);
  EXPECT_TRUE(TimerRunning(7, ComandoTimer(7)));
  clock_.Advance(20000);
  Pump(7);
  EXPECT_EQ(fired, std::vector<int>{7});
  // Command index 7 + 1100 = 1107, so the identifier is 1108.
  EXPECT_TRUE(LoggedPrefix("Ocorreu Timeout idEvent 1108 Ender-> "));
  // The stop inside the expiry found the timer still set, so nothing was logged. Stopping again
  // finds nothing running and logs, with HandWin set to the slot's thread serial, 42.
  EXPECT_FALSE(Logged("Falha!!! Resetando Timer 1107 IdTimer 1108 HandWin 42"));
  StopTimer(7, ComandoTimer(7));
  EXPECT_TRUE(Logged("Falha!!! Resetando Timer 1107 IdTimer 1108 HandWin 42"));

  // A timer stopped before it is due never fires.
  StartTimer(7, ConsultaTimer(7), 30, Record);
  StopTimer(7, ConsultaTimer(7));
  clock_.Advance(60000);
  Pump(7);
  EXPECT_EQ(fired, std::vector<int>{7});
}

TEST_F(ProtocolTimersTest, EverySlotAndTimerHasItsOwnRecordBeyond1100Slots) {
  // With 1200 slots the consultation timer of slot 1100 and the command timer of slot 0
  // both have the identifier 1101; each must still call its own routine for its own slot.
  Prepare(1000, 1200);
  QueueOf(0, 1);
  QueueOf(1100, 2);
  StartTimer(0, ComandoTimer(0), 10, Record);
  StartTimer(1100, ConsultaTimer(1100), 20, Record);
  StartTimer(0, ConsultaTimer(0), 30, Record);
  clock_.Advance(10000);
  Pump(0);
  Pump(1100);
  EXPECT_EQ(fired, std::vector<int>{0});
  EXPECT_TRUE(TimerRunning(1100, ConsultaTimer(1100)));
  EXPECT_TRUE(TimerRunning(0, ConsultaTimer(0)));
  clock_.Advance(10000);
  Pump(0);
  Pump(1100);
  EXPECT_EQ(fired, (std::vector<int>{0, 1100}));
  clock_.Advance(10000);
  Pump(0);
  Pump(1100);
  EXPECT_EQ(fired, (std::vector<int>{0, 1100, 0}));
}

}  // namespace
}  // namespace vonel
