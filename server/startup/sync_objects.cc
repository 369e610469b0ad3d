/*
 * Holds process-wide objects behind free functions: an atomic pointer to the main loop, the
 * list-load file locks filled in by CreateListLoadLocks, and a date-time string guarded by a mutex
 * that is read and replaced only as a whole copy.
 */
#include "server/startup/sync_objects.h"

#include <atomic>
#include <memory>
#include <vector>

#include "platform/mutex.h"

namespace vonel {

namespace {
std::atomic<EventLoop*> main_loop{nullptr};
std::vector<std::unique_ptr<FileLock>> list_locks;  // written once at start-up
Mutex datetime_mu;
std::string shared_datetime GUARDED_BY(datetime_mu) = "01010501010107";
}  // namespace

EventLoop& MainLoop() { return *main_loop.load(); }
bool HasMainLoop() { return main_loop.load() != nullptr; }
void SetMainLoop(EventLoop* loop) { main_loop.store(loop); }

int CreateListLoadLocks(const std::string& dir) {
  list_locks.clear();
  for (int n = 0; n < kListLoadLocks; ++n) {
    std::string path = (dir.empty() ? "" : dir + "/") + "dMut" + std::to_string(n);
    auto lock = std::make_unique<FileLock>(path);
    // Stops at the first lock that cannot be opened, so locks 0..count-1 exist and the rest stay
    // absent; a failure at dMut5, for example, returns 5.
    if (!lock->Open()) break;
    list_locks.push_back(std::move(lock));
  }
  return static_cast<int>(list_locks.size());
}

FileLock* ListLoadLock(int n) {
  if (n < 0 || n >= static_cast<int>(list_locks.size())) return nullptr;
  return list_locks[n].get();
}

std::string SharedDateTime() {
  MutexLock lock(&datetime_mu);
  return shared_datetime;
}

void SetSharedDateTime(const std::string& text) {
  MutexLock lock(&datetime_mu);
  shared_datetime = text;
}

}  // namespace vonel
