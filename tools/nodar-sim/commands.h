// How a simulated terminal answers the server's commands: by default as a terminal does,
// with the command's own code and plausible data (a date-and-time command is taken, a
// version request reports a program version and model, a pending-count request its
// counts ...); or, to try the server's handling of a faulty terminal, with another code
// (the next character: 'b' to 'a'), with "NAO IMPLEMENTADO", or not at all.
//
// Written apart from the server's command catalogue, on purpose: a fault shared by both
// would not show.
//
//   sim::Served s = sim::ServeCommands(t, sim::CommandMode::kAnswer, 5000);
//   s.polls, s.commands ...                       // what came in those 5 seconds
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/nodar-sim/nodar_sim.h"
#include "tools/nodar-sim/passages.h"

namespace vonel::sim {

// "answer", "other", "nao", "silent".
bool ParseCommandMode(const std::string& text, CommandMode* mode);

// The terminal's answer to the command payload `command`; nullopt when it gives none.
std::optional<Bytes> CommandAnswer(const Bytes& command, CommandMode mode);

// What an idle terminal received while it served commands, with the time of each frame
// in milliseconds from the start.
struct Served {
  struct Entry {
    int64_t ms = 0;
    uint8_t type = 0;  // 2 data (a command), 9 poll
    Bytes data;
  };
  std::vector<Entry> frames;
  int polls = 0;
  std::vector<Bytes> commands;
  bool closed = false;  // the server closed the connection
};

// Reads what the server sends for `duration_ms` (or until it closes), answering every
// data frame as a command in `mode`. With `until`, stops as soon as it says so after a
// frame.
Served ServeCommands(Terminal& t, CommandMode mode, int duration_ms,
                     const std::function<bool(const Served&)>& until = {});

// "comando 'a' (61)" for people.
std::string DescribeCommand(const Bytes& command);

}  // namespace vonel::sim
