// Load for a benchmark: many simulated terminals presenting badges on line (V, the
// server's Y, the terminal's decision in W, the server's Z), each on a thread of its own.
//
//   closed loop  every terminal presents the next badge as soon as the last passage ended
//   open loop    passages arrive at a fixed rate, spread over the terminals in turn; a
//                passage's times run from when it was due, so a server that falls behind
//                shows in the latencies instead of slowing the arrivals down
//   idle         the terminals are connected and in service, and present nothing
//
// The badges are the site's people (tools/bench/fill_site.sql): matrícula "0002" and eight
// digits, 1 .. people, in a fixed scrambled order, so that every run presents the same
// people and gets the same mix of released passages and refusals (every tenth person's
// validity has ended). Terminal i connects from first_local + i, the address under which
// the site knows it.
//
// Threads: RunLoad's caller waits while each terminal runs on a thread of its own, which
// alone touches its socket and its counts until the caller joins it; the threads share
// only the start-up gate and the start signal, under one mutex (load.cc).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/nodar-sim/nodar_sim.h"

namespace vonel::sim {

struct LoadOptions {
  Options base;  // server, port
  std::string first_local = "127.1.0.1";
  int terminals = 1;       // connected terminals
  double rate = 0;         // passages per second; 0: closed loop
  bool idle = false;       // no passages at all: the terminals stay connected for the duration
  double duration_s = 30;  // of the passages, after all are in service
  int people = 100000;
  int max_starting = 100;            // terminals starting up at a time
  int retry_ms = 20;                 // before a failed start-up is tried again (+ 0..60 ms)
  int startup_deadline_ms = 600000;  // for each terminal to reach service
  int answer_timeout_ms = 10000;     // for each Y and Z
  // Called on RunLoad's thread once every terminal has settled (in service or given up),
  // just before the passages (or the idle time) begin.
  std::function<void()> on_ready;
};

struct LoadResult {
  int in_service = 0;
  int attempts = 0;
  double startup_s = 0;             // until the last terminal was in service
  double run_s = 0;                 // of the passages
  uint64_t passages = 0;            // ended with Z
  uint64_t released = 0;            // of those, the terminal released (decision 16)
  uint64_t failed = 0;              // no Y or no Z in time, or the connection lost
  std::vector<uint32_t> v_to_y_us;  // per passage
  std::vector<uint32_t> w_to_z_us;
  double cpu_s = 0;  // of this process during the passages (user + system)
};

// Connects the terminals, waits until all are in service (or their deadline), runs the
// passages for the duration, closes the terminals.
LoadResult RunLoad(const LoadOptions& options);

// The value below which `fraction` of the samples lie (0 for none); sorts `samples`.
uint32_t Percentile(std::vector<uint32_t>& samples, double fraction);

}  // namespace vonel::sim
