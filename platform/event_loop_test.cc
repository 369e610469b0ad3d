/*
 * Tests EventLoop across threads: concurrent Call()s, calls refused or dropped once the loop
 * stops, an inline Call() on the loop thread, an Unwatch() within one epoll batch, and a
 * ManualClock timer advanced from another thread.
 */
#include "platform/event_loop.h"

#include <gtest/gtest.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace vonel {
namespace {

TEST(EventLoopTest, CallRunsOnLoopThreadAndWaits) {
  EventLoop loop;
  std::thread::id loop_id;
  std::thread runner([&] {
    loop_id = std::this_thread::get_id();
    loop.Run();
  });
  std::atomic<int> value{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < 8; ++i) {
    callers.emplace_back([&] {
      for (int k = 0; k < 100; ++k) {
        std::thread::id ran_on;
        // Call() returns only after the task has run, so ran_on is already set when checked below;
        // 8 threads of 100 calls give the 800.
        ASSERT_TRUE(loop.Call([&] {
          ran_on = std::this_thread::get_id();
          value.fetch_add(1);
        }));
        EXPECT_EQ(ran_on, loop_id);
      }
    });
  }
  for (auto& t : callers) t.join();
  EXPECT_EQ(value.load(), 800);
  loop.Quit(3);
  runner.join();
  // Run() has returned and set stopped_, so this Call() is refused under the lock before queuing.
  EXPECT_FALSE(loop.Call([] { FAIL() << "ran after the loop stopped"; }));
}

// Calls still queued when the loop quits are dropped: each caller is woken and told so.
TEST(EventLoopTest, CallsQueuedWhenTheLoopQuitsReturnFalse) {
  EventLoop loop;
  std::atomic<bool> release{false}, blocking{false};
  // Holds the loop inside its first batch, so the callers' tasks queue behind it; its Quit() makes
  // Run() break and destroy them, and each DropNotice wakes its caller with false.
  loop.Post([&] {
    blocking = true;
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    loop.Quit();
  });
  std::thread runner([&] { loop.Run(); });
  while (!blocking.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::atomic<int> ran{0}, refused{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([&] {
      // A caller arriving after the stop is refused before queuing; either way Call() returns
      // false.
      if (loop.Call([&] { ran.fetch_add(1); })) return;
      refused.fetch_add(1);
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  release = true;
  for (auto& t : callers) t.join();
  runner.join();
  EXPECT_EQ(ran.load(), 0);
  EXPECT_EQ(refused.load(), 4);
}

TEST(EventLoopTest, CallOnLoopThreadRunsInline) {
  EventLoop loop;
  int order = 0;
  loop.Post([&] {
    // Run() made this thread the loop thread, so the task runs inline.
    EXPECT_TRUE(loop.Call([&] { order = 1; }));
    EXPECT_EQ(order, 1);
    loop.Quit(5);
  });
  EXPECT_EQ(loop.Run(), 5);
}

TEST(EventLoopTest, SocketEventsAndUnwatchInsideBatch) {
  EventLoop loop;
  int a[2], b[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, a), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, b), 0);
  int got_a = 0, got_b = 0;
  // Whichever handler runs first removes the other: the other must not be called.
  loop.Watch(a[0], EPOLLIN, [&](uint32_t) {
    ++got_a;
    loop.Unwatch(b[0]);
    loop.Quit();
  });
  loop.Watch(b[0], EPOLLIN, [&](uint32_t) {
    ++got_b;
    loop.Unwatch(a[0]);
    loop.Quit();
  });
  // Both sockets are readable before Run(), so both events can come in one batch; the tag check
  // skips the unwatched one.
  ASSERT_EQ(write(a[1], "x", 1), 1);
  ASSERT_EQ(write(b[1], "y", 1), 1);
  loop.Run();
  EXPECT_EQ(got_a + got_b, 1);
  for (int fd : {a[0], a[1], b[0], b[1]}) close(fd);
}

TEST(EventLoopTest, TimerSetFromAnotherThreadFiresOnLoopThread) {
  ManualClock clock;
  EventLoop loop(clock);  // this thread runs it
  std::thread::id loop_id = std::this_thread::get_id();
  std::atomic<int> ticks{0};
  std::thread driver([&] {
    // Returns only once Run() is serving tasks.
    ASSERT_TRUE(loop.Call([] {}));  // the loop runs
    loop.timers().Set(2301, 3000, [&](uint32_t) {
      EXPECT_EQ(std::this_thread::get_id(), loop_id);
      ticks.fetch_add(1);
    });
    for (int i = 0; i < 3; ++i) {
      // Wakes the loop through the clock subscription; with a ManualClock the loop has no epoll
      // timeout. Three advances of 3000 give the 3 ticks.
      clock.Advance(3000);
      loop.Call([] {});  // timers run before the tasks of the same pass
    }
    loop.Quit();
  });
  loop.Run();
  driver.join();
  EXPECT_EQ(ticks.load(), 3);
}

}  // namespace
}  // namespace vonel
