// A load of on-line passages for fault tests, countable afterwards: simulated terminals
// present badges back to back (V, the server's Y, the terminal's own decision in W, the
// server's Z), each badge once, so that the passage table can be checked against what was
// acknowledged: every passage answered with Z is there exactly once, and none is there
// twice.
//
//   Site site = PrepareSite(exec, 4);             // people 0003xxxxxxxx and 4 terminals
//   PassageLoad load({.port = port, .terminals = site.terminals});
//   load.Start();
//   ... a fault ...
//   load.Stop();
//   CheckPassages(query, load);                     // the table against what was acked
//
// A terminal that gets no answer in time, or loses its connection, counts the passage as
// failed (not acknowledged), closes its connection and connects again, as a terminal that
// restarts does; it never presents that badge again.
//
// Threads: one per terminal, started by Start and joined by Stop; the counts are shared
// under one mutex.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vonel::faulttest {

// The badge of passage i (1 ..): matrícula "0003" and i in eight digits.
std::string Badge(int i);

struct Site {
  std::vector<std::string> terminals;  // local addresses ("127.0.3.1" ...)
  int people = 0;
};
// Adds `people` people (badges 1 .. people, group 001, allowed everywhere at any hour) and
// `terminals` ordinary terminals at 127.0.3.1 upwards, through `exec` (superuser SQL on the
// server's database).
Site PrepareSite(const std::function<void(const std::string&)>& exec, int terminals,
                 int people = 20000);

struct LoadOptions {
  int port = 0;
  std::vector<std::string> terminals;
  int people = 20000;
  int first_badge = 1;  // a second load on the same site starts past the first's badges
  int answer_timeout_ms = 10000;
  // Pause between two passages of one terminal.
  std::chrono::milliseconds pause{0};
};

class PassageLoad {
 public:
  explicit PassageLoad(LoadOptions options);
  ~PassageLoad();
  PassageLoad(const PassageLoad&) = delete;
  PassageLoad& operator=(const PassageLoad&) = delete;

  void Start();
  void Stop();
  // The terminals stay connected and present nothing until Resume; returns once none has
  // a passage in hand.
  void Pause();
  void Resume();

  int acked() const;
  int failed() const;
  // Waits until at least `n` passages were acknowledged; false after timeout_ms.
  bool WaitAcked(int n, int timeout_ms) const;
  // Badges whose passage was acknowledged, and all those presented.
  std::vector<std::string> AckedBadges() const;
  int presented() const { return next_.load() - options_.first_badge; }
  // V->Y and W->Z of the acknowledged passages, in microseconds.
  std::vector<uint32_t> Latencies() const;

 private:
  void Run(const std::string& local);

  LoadOptions options_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> paused_{false};
  std::atomic<int> in_hand_{0};  // terminals with a passage under way
  std::atomic<int> next_{1};
  std::vector<std::thread> threads_;
  mutable std::mutex mu_;
  std::vector<std::string> acked_;      // guarded by mu_
  int failed_ = 0;                      // guarded by mu_
  std::vector<uint32_t> latencies_us_;  // guarded by mu_
};

// How the passage table stands against the load: the passages of the load's badges stored,
// those stored twice or more, those acknowledged but not stored.
struct PassageCheck {
  int stored = 0;
  std::vector<std::string> duplicated;
  std::vector<std::string> lost;
  std::string Describe() const;
};
// `query` runs superuser SQL on the server's database and returns the rows, one string
// per row, columns separated by '|'. Only passages at the load's terminals (127.0.3.x)
// count.
using QueryFunction = std::function<std::vector<std::string>(const std::string&)>;
PassageCheck CheckPassages(const QueryFunction& query, const std::vector<std::string>& acked);

// p50, p99 and the maximum of samples in microseconds, as a line for people.
std::string DescribeLatencies(std::vector<uint32_t> samples_us);

}  // namespace vonel::faulttest
