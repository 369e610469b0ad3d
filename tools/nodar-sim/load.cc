/*
 * Runs one benchmark with one thread per terminal, each connecting from its own local address.
 * Start-ups pass through a mutex-guarded gate that bounds how many run at once. Each thread then
 * reports itself settled and waits for a common start signal. The caller sets start and end once
 * all have settled, and each thread then either idles until end or runs passages, back to back or
 * at scheduled times, restarting after a failed one. Each thread writes only its own Tally, which
 * are merged after join; Percentile summarises the latency samples.
 */
#include "tools/nodar-sim/load.h"

#include <arpa/inet.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "tools/nodar-sim/passages.h"

namespace vonel::sim {

namespace {

using Clock = std::chrono::steady_clock;

// Measured from the steady clock's epoch, so only differences between two results matter.
int64_t Micros(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // User plus system time of the whole process, so every terminal thread is included.
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The site's person for a passage: a fixed scramble of `n` over 1 .. people.
std::string Person(uint64_t n, int people) {
  // The product is reduced modulo people, then shifted to 1 .. people. With people 100 the result
  // is in 1 .. 100, and 42 prints as "000200000042".
  const uint64_t i = 1 + n * 2654435761u % static_cast<uint64_t>(people);
  char text[32];
  snprintf(text, sizeof text, "0002%08llu", static_cast<unsigned long long>(i));
  return text;
}

std::string LocalAddress(const std::string& first, int i) {
  in_addr a{};
  inet_pton(AF_INET, first.c_str(), &a);
  a.s_addr = htonl(ntohl(a.s_addr) + static_cast<uint32_t>(i));
  char text[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

// What one terminal counted; merged at the end.
struct Tally {
  uint64_t passages = 0;
  uint64_t released = 0;
  uint64_t failed = 0;
  int attempts = 0;
  // Set only from the first start-up; restarts after failed passages don't change it.
  bool in_service = false;
  std::vector<uint32_t> v_to_y_us;
  std::vector<uint32_t> w_to_z_us;
};

// The next data frame that starts with `id`; other frames (commands the server may push)
// are skipped.
bool ReadAnswer(Terminal& t, char id, int timeout_ms, Frame* f) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Each wait is bounded by the time left, so skipped frames never extend the overall timeout.
    if (left <= 0 || !t.ReadData(f, static_cast<int>(left))) return false;
    if (!f->data.empty() && f->data[0] == static_cast<uint8_t>(id)) return true;
  }
}

// One passage: V, Y, the terminal's decision in W, Z. `due` is when it was meant to start
// (the V to Y time runs from then). False when the link failed.
bool OnePassage(Terminal& t, const std::string& matricula, Clock::time_point due, int timeout_ms,
                Tally* tally) {
  const Passage when = Passage::Now();
  Frame f;
  if (!t.SendData(BuildV(matricula, when, {})) || !ReadAnswer(t, 'Y', timeout_ms, &f)) {
    return false;
  }
  const Clock::time_point y = Clock::now();
  // The decision is made before w is taken, so W to Z excludes it.
  const uint8_t decision = TerminalDecision(DecodeAnswer(f.data, '0'));
  const Clock::time_point w = Clock::now();
  if (!t.SendData(BuildW(decision, 0, false, when, 1)) || !ReadAnswer(t, 'Z', timeout_ms, &f)) {
    return false;
  }
  const Clock::time_point z = Clock::now();
  // Counts change only after Z; on a failure the caller counts it in failed instead.
  ++tally->passages;
  if (decision == 16) ++tally->released;
  // Measured from due, not from the send. In open loop a late start adds to the latency: with due
  // at 0, V sent at 3 ms and Y at 5 ms, this records 5000.
  tally->v_to_y_us.push_back(static_cast<uint32_t>(Micros(y) - Micros(due)));
  tally->w_to_z_us.push_back(static_cast<uint32_t>(Micros(z) - Micros(w)));
  return true;
}

}  // namespace

uint32_t Percentile(std::vector<uint32_t>& samples, double fraction) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  // The index is floor(fraction * size), clamped to the last sample: 1000 samples at 0.99 give
  // index 990, and fraction 1 gives 999.
  size_t k = static_cast<size_t>(fraction * static_cast<double>(samples.size()));
  return samples[std::min(k, samples.size() - 1)];
}

LoadResult RunLoad(const LoadOptions& o) {
  std::mutex mu;
  std::condition_variable cv;
  int settled = 0;               // guarded by mu
  int starting = 0;              // guarded by mu
  bool go = false;               // guarded by mu
  // Threads read these only after seeing go under mu, which orders the reads after the writes.
  Clock::time_point start, end;  // written under mu before go

  std::vector<Tally> tallies(static_cast<size_t>(o.terminals));
  std::vector<std::thread> threads;
  const Clock::time_point begun = Clock::now();
  for (int i = 0; i < o.terminals; ++i) {
    threads.emplace_back([&, i] {
      Tally& tally = tallies[static_cast<size_t>(i)];
      Options options = o.base;
      options.local = LocalAddress(o.first_local, i);
      options.address.clear();
      Terminal t(options);
      // Starts (again) until in service or `deadline`.
      auto start_up = [&](Clock::time_point deadline) {
        while (Clock::now() < deadline) {
          ++tally.attempts;
          {
            std::unique_lock<std::mutex> lock(mu);
            // Gate: at most max_starting threads are inside StartUp at once; each leaving thread
            // notifies all waiters.
            cv.wait(lock, [&] { return starting < o.max_starting; });
            ++starting;
          }
          std::string why;
          // StartUp runs outside the lock so that start-ups overlap.
          const bool ok = t.StartUp(30000, &why);
          {
            std::lock_guard<std::mutex> lock(mu);
            --starting;
            cv.notify_all();
          }
          if (ok) return true;
          t.Close();
          // The pause is retry_ms plus attempts % 7 * 10, which spreads retries over 0 .. 60 ms
          // extra; attempt 3 with retry_ms 20 waits 50 ms.
          std::this_thread::sleep_for(
              std::chrono::milliseconds(o.retry_ms + tally.attempts % 7 * 10));
        }
        return false;
      };
      // The deadline runs from begun, so it is shared by all terminals, not measured from each
      // one's first try.
      tally.in_service = start_up(begun + std::chrono::milliseconds(o.startup_deadline_ms));
      {
        std::unique_lock<std::mutex> lock(mu);
        ++settled;
        cv.notify_all();
        // Failed terminals also settle and wait, so the caller's count reaches terminals.
        cv.wait(lock, [&] { return go; });
      }
      if (!tally.in_service) return;
      if (o.idle) {
        std::this_thread::sleep_until(end);
        t.Close();
        return;
      }
      // Each terminal's spacing: 10 terminals at 100 per second means one passage per terminal
      // every 0.1 s.
      const double period_s = o.rate > 0 ? static_cast<double>(o.terminals) / o.rate : 0;
      for (uint64_t k = 0;; ++k) {
        Clock::time_point due = Clock::now();
        if (o.rate > 0) {
          // Arrival j * terminals + i of the whole site is this terminal's k-th.
          due = start +
                std::chrono::microseconds(static_cast<int64_t>(
                    (static_cast<double>(k) * period_s + static_cast<double>(i) / o.rate) * 1e6));
          // Terminal i's k-th passage is due at start + k * period + i / rate. With 10 terminals
          // at 100 per second, terminal 3's k = 2 is due at 0.23 s, arrival 23 of the site.
          if (due >= end) break;
          std::this_thread::sleep_until(due);
        } else if (due >= end) {
          break;
        }
        // Open loop uses the site's arrival index; closed loop gives each terminal its own
        // sequence, spaced 1000003 apart.
        const uint64_t n = o.rate > 0
                               ? k * static_cast<uint64_t>(o.terminals) + static_cast<uint64_t>(i)
                               : static_cast<uint64_t>(i) * 1000003u + k;
        if (!OnePassage(t, Person(n, o.people), due, o.answer_timeout_ms, &tally)) {
          ++tally.failed;
          t.Close();
          // After a failure the terminal restarts, trying until end; if that fails the thread
          // stops.
          if (!start_up(end)) break;
        }
      }
      t.Close();
    });
  }

  LoadResult r;
  {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return settled == o.terminals; });
    r.startup_s = std::chrono::duration<double>(Clock::now() - begun).count();
    // Runs before start is taken, so its time is not counted in run_s.
    if (o.on_ready) o.on_ready();
    start = Clock::now();
    end = start + std::chrono::microseconds(static_cast<int64_t>(o.duration_s * 1e6));
    go = true;
    cv.notify_all();
  }
  const double cpu_before = CpuSeconds();
  for (auto& thread : threads) thread.join();
  r.cpu_s = CpuSeconds() - cpu_before;
  // With max, a run whose threads all stop early still reports the full duration, while an overrun
  // past end is counted.
  r.run_s = std::chrono::duration<double>(std::max(Clock::now(), end) - start).count();
  for (Tally& t : tallies) {
    if (t.in_service) ++r.in_service;
    r.attempts += t.attempts;
    r.passages += t.passages;
    r.released += t.released;
    r.failed += t.failed;
    r.v_to_y_us.insert(r.v_to_y_us.end(), t.v_to_y_us.begin(), t.v_to_y_us.end());
    r.w_to_z_us.insert(r.w_to_z_us.end(), t.w_to_z_us.begin(), t.w_to_z_us.end());
  }
  return r;
}

}  // namespace vonel::sim
