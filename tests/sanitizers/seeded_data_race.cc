// A seeded fault for the ThreadSanitizer pass: two threads add to one plain field with no
// lock. Both start together after a barrier and add one at a time (the compiler may not
// fold the loop into one addition), so that their writes overlap in time; the pass must
// report the race.
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

long counter = 0;  // deliberately unguarded
std::atomic<int> ready{0};

void Add() {
  ready.fetch_add(1);
  while (ready.load() < 2) {
  }
  for (int i = 0; i < 100000; ++i) {
    ++counter;
    asm volatile("" ::: "memory");  // one load and one store per turn
  }
}

}  // namespace

int main() {
  std::thread a(Add);
  std::thread b(Add);
  a.join();
  b.join();
  std::printf("%ld\n", counter);
  return 0;
}
