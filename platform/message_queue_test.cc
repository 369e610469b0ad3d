#include "platform/message_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/event_sink.h"

namespace vonel {
namespace {

TEST(MessageQueueTest, DeliversInOrderAndEndsOnQuit) {
  MessageQueue q;
  std::thread producer([&] {
    for (uint32_t i = 1; i <= 100; ++i) q.Post(1000 + i, i, -static_cast<intptr_t>(i));
    q.PostQuit(7);
    q.Post(9999);  // behind the quit: never taken by the loop below
  });
  std::vector<uint32_t> seen;
  Message m;
  while (q.Get(&m)) {
    EXPECT_EQ(m.lparam, -static_cast<intptr_t>(m.wparam));
    seen.push_back(m.id);
  }
  producer.join();
  ASSERT_EQ(seen.size(), 100u);
  for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(seen[i], 1001 + i);
  EXPECT_EQ(q.quit_code(), 7);
}

TEST(MessageQueueTest, RestartedTimerFiresOnePeriodAfterTheRestart) {
  ManualClock clock;
  MessageQueue q(clock);
  std::vector<int64_t> fired;
  auto routine = [&](uint32_t) { fired.push_back(clock.NowMs()); };
  auto pump = [&] {
    Message m;
    while (q.GetFor(&m, 0) == MessageQueue::GetResult::kMessage) {
    }
  };
  q.timers().Set(5, 30000, routine);
  clock.Advance(20000);
  pump();
  q.timers().Set(5, 30000, routine);  // restart at 20 s: next expiry at 50 s
  clock.Advance(29999);
  pump();
  EXPECT_TRUE(fired.empty());
  clock.Advance(1);
  pump();
  clock.Advance(30000);
  pump();
  EXPECT_EQ(fired, (std::vector<int64_t>{50000, 80000}));
}

TEST(MessageQueueTest, ManualClockWakesAnOwnerBlockedInGet) {
  ManualClock clock;
  MessageQueue q(clock);
  std::thread::id owner;
  std::thread loop([&] {
    owner = std::this_thread::get_id();
    q.timers().Set(1, 1000, [&](uint32_t id) {
      EXPECT_EQ(std::this_thread::get_id(), owner);
      q.timers().Kill(id);
      q.PostQuit(4);
    });
    Message m;
    while (q.Get(&m)) {
    }
  });
  while (q.timers().size() == 0) std::this_thread::yield();
  clock.Advance(1000);
  loop.join();
  EXPECT_EQ(q.quit_code(), 4);
}

TEST(MessageQueueTest, OneShotByKillingItselfAndKillReportsIdleTimer) {
  ManualClock clock;
  MessageQueue q(clock);
  int count = 0;
  q.timers().Set(9, 1000, [&](uint32_t id) {
    ++count;
    EXPECT_TRUE(q.timers().Kill(id));
  });
  for (int i = 0; i < 5; ++i) {
    clock.Advance(1000);
    Message m;
    EXPECT_EQ(q.GetFor(&m, 0), MessageQueue::GetResult::kTimeout);
  }
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(q.timers().Kill(9));
}

// Messages and timer expiries are served in the order they became due: what was queued
// before a deadline goes first (an answer that came in time beats its own time-out), and a
// deadline that came first runs first, however many messages follow it.
TEST(MessageQueueTest, MessagesAndTimersAreServedInTheOrderTheyBecameDue) {
  struct Case {
    const char* name;
    std::vector<int64_t> posts_at;  // clock times of the posts
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"answer queued before the time-out", {500}, {"m500", "timer"}},
      {"answer queued after the time-out", {1200}, {"timer", "m1200"}},
      {"one before, then a stream after",
       {900, 1000, 1100, 1300},
       {"m900", "m1000", "timer", "m1100", "m1300"}},
  };
  for (const Case& c : cases) {
    ManualClock clock;
    MessageQueue q(clock);
    std::vector<std::string> order;
    q.timers().Set(1, 1000, [&](uint32_t id) {
      q.timers().Kill(id);
      order.push_back("timer");
    });
    for (int64_t at : c.posts_at) {
      clock.Advance(at - clock.NowMs());
      q.Post(1, static_cast<uintptr_t>(at));
    }
    clock.Advance(2000 - clock.NowMs());
    Message m;
    while (q.GetFor(&m, 0) == MessageQueue::GetResult::kMessage) {
      order.push_back("m" + std::to_string(m.wparam));
    }
    EXPECT_EQ(order, c.order) << c.name;
  }
}

TEST(MessageQueueTest, GetForTimesOutWithRealClock) {
  MessageQueue q;
  Message m;
  EXPECT_EQ(q.GetFor(&m, 20), MessageQueue::GetResult::kTimeout);
  q.Post(3);
  EXPECT_EQ(q.GetFor(&m, 20), MessageQueue::GetResult::kMessage);
  EXPECT_EQ(m.id, 3u);
}

TEST(MessageQueueTest, RealTimerWakesASleepingOwner) {
  MessageQueue q;
  int fired = 0;
  q.timers().Set(1, 10, [&](uint32_t id) {
    ++fired;
    q.timers().Kill(id);
    q.PostQuit();
  });
  Message m;
  while (q.Get(&m)) {
  }
  EXPECT_EQ(fired, 1);
}

// Threads that are never joined (terminal threads, supervisors) still wait on their timers
// and report events while the process ends: the process clock and the event sink they use
// must outlive the exit-time destructors.
void ExitWhileThreadsWaitOnTimers() {
  setenv("VONEL_EVENT_LOG", "/dev/null", 1);  // a file sink, set up by the first report
  for (int i = 0; i < 4; ++i) {
    std::thread([] {
      auto* q = new MessageQueue();  // never destroyed, like a thread's own queue
      q->timers().Set(1, 1, [](uint32_t) { ProcessEventSink().Report(4, 1, "tick"); });
      Message m;
      while (q->Get(&m)) {
      }
    }).detach();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::exit(0);
}

TEST(MessageQueueDeathTest, ProcessEndsCleanlyWhileThreadsWaitOnTimers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int run = 0; run < 20; ++run) {
    EXPECT_EXIT(ExitWhileThreadsWaitOnTimers(), ::testing::ExitedWithCode(0), "") << run;
  }
}

TEST(TimerSetTest, RoutineKillingAnotherDueTimerStopsIt) {
  ManualClock clock;
  TimerSet timers(clock);
  std::vector<uint32_t> fired;
  timers.Set(1, 100, [&](uint32_t id) {
    fired.push_back(id);
    timers.Kill(2);
  });
  timers.Set(2, 100, [&](uint32_t id) { fired.push_back(id); });
  clock.Advance(100);
  EXPECT_EQ(timers.RunDue(), 1);
  EXPECT_EQ(fired, std::vector<uint32_t>{1});
  EXPECT_EQ(timers.NextDeadline(), 200);
}

// Timers fire in the order of their deadlines whatever their ids and periods; each keeps
// its own period after a first expiry of its own; a restarted timer takes its new place.
TEST(TimerSetTest, TimersFireInDeadlineOrderEachWithItsOwnPhase) {
  ManualClock clock(0);
  TimerSet timers(clock);
  std::vector<uint32_t> fired;
  auto note = [&](uint32_t id) { fired.push_back(id); };
  timers.Set(7, 300, note, 250);  // 250, 550, 850
  timers.Set(3, 300, note);       // 300, 600, 900
  timers.Set(9, 300, note, 100);  // 100, 400, 700, 1000
  timers.Set(5, 50, note);
  timers.Set(5, 1000, note);  // restarted: 1000 only
  EXPECT_EQ(timers.NextDeadline(), 100);
  for (int64_t t = 0; t <= 1000; t += 50) {
    clock.Advance(t - clock.NowMs());
    while (timers.RunEarliestDue()) {
    }
  }
  // At 1000 two are due: the lower id first.
  EXPECT_EQ(fired, (std::vector<uint32_t>{9, 7, 3, 9, 7, 3, 9, 7, 3, 5, 9}));
  EXPECT_EQ(timers.NextDeadline(), 1150);
}

}  // namespace
}  // namespace vonel
