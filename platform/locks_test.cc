/*
 * Tests a named mutex timing out against another thread, a file lock held by a child process until
 * it is killed, and heartbeats written to a pipe nobody reads.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/file_lock.h"
#include "platform/heartbeat.h"
#include "platform/named_mutex.h"

namespace vonel {
namespace {

TEST(NamedMutexTest, TimedWaitGivesUpWhileAnotherThreadHoldsIt) {
  NamedMutex m("hMut1");
  ASSERT_TRUE(m.Lock(NamedMutex::kInfinite));
  std::thread other([&] {
    // The holder is another thread, so the immediate try fails and the 50 ms wait fails only after
    // the full wait.
    EXPECT_FALSE(m.Lock(0));
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m.Lock(50));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  });
  other.join();
  m.Unlock();
  std::thread again([&] {
    EXPECT_TRUE(m.Lock(0));
    m.Unlock();
  });
  again.join();
}

TEST(FileLockTest, ExcludesOtherProcessAndIsFreedWhenHolderDies) {
  auto dir = std::filesystem::temp_directory_path() / ("vonel_lock_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "dMut3").string();

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    FileLock held(path);
    if (!held.Open() || !held.Lock(FileLock::kInfinite)) _exit(1);
    (void)!write(ready[1], "k", 1);
    pause();  // holds the lock until killed
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);

  FileLock mine(path);
  ASSERT_TRUE(mine.Open());
  EXPECT_FALSE(mine.Lock(0));
  EXPECT_FALSE(mine.Lock(30));
  // The kernel drops the dead child's flock, so the next timed Lock() succeeds.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(mine.Lock(1000));
  mine.Unlock();
  close(ready[0]);
  close(ready[1]);
  std::filesystem::remove_all(dir);
}

TEST(HeartbeatTest, FourByteMessagesAndNoBlockingOnAFullPipe) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  PostHeartbeat(p[1]);
  PostHeartbeat(p[1]);
  unsigned char raw[4];
  ASSERT_EQ(read(p[0], raw, 4), 4);
  EXPECT_EQ(raw[0], 0x10);
  EXPECT_EQ(raw[1], 0x04);
  EXPECT_EQ(raw[2], 0);
  EXPECT_EQ(raw[3], 0);
  // Lets DrainHeartbeats() stop on an empty pipe; one of the two messages remains after the raw
  // read.
  fcntl(p[0], F_SETFL, O_NONBLOCK);
  EXPECT_EQ(DrainHeartbeats(p[0]), 1);
  // Nobody reads: the pipe fills up and the writer must still return at once.
  for (int i = 0; i < 100000; ++i) PostHeartbeat(p[1]);
  EXPECT_GT(DrainHeartbeats(p[0]), 1000);
  close(p[0]);
  close(p[1]);
}

}  // namespace
}  // namespace vonel
