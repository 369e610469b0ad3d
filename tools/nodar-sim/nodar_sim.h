// A simulated Nodar terminal: it connects to the server from a chosen 127.0.0.x address,
// registers (frame type 1 or 10), answers the initialisation command, counts polls, and
// sends and receives data frames; commands.h answers the server's commands. Tests use it as a
// library; tools/nodar-sim/main.cc wraps it as a command.
//
//   sim::Terminal t({.port = server.port(), .local = "127.0.0.5"});
//   std::string why;
//   ASSERT_TRUE(t.StartUp(5000, &why)) << why;   // connect, register, initialisation
//   t.SendData({'V', ...});
//   sim::Frame f;
//   t.ReadData(&f, 1000);                         // the next type-2 frame (polls skipped)
//
// The frame reading here is written apart from the server's, on purpose: a fault shared
// by both would not show.
//
// Fleet runs many terminals at once, one thread each, each retrying its start-up until it
// is in service, then staying connected, answering commands, until told to stop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vonel::sim {

struct Frame {
  uint8_t type = 0;
  std::vector<uint8_t> data;
};

enum class InitAnswer {
  kRight,   // answers "." with "."
  kWrong,   // answers the initialisation command with "!" (a command answer, not ".")
  kSilent,  // does not answer
};

// How the terminal answers the server's commands once in service (commands.h): with the
// command's code and plausible data, with another code, with "NAO IMPLEMENTADO", or not.
enum class CommandMode { kAnswer, kOtherCode, kNotImplemented, kSilent };

struct Options {
  std::string server = "127.0.0.1";
  int port = 1365;
  std::string local;               // address to connect from; empty: any
  uint8_t type = 1;                // registration frame type: 1 or 10
  std::string address;             // address in the registration; empty: `local` zero-padded
  std::string prefix = "NODAR1 ";  // characters 0..6 of the registration text
  InitAnswer init = InitAnswer::kRight;
  CommandMode commands = CommandMode::kAnswer;  // Fleet members and the command line
};

// "127.0.0.5" -> "127.000.000.005"; empty when it is not a dotted IPv4 address.
std::string PaddedAddress(const std::string& dotted);
// A frame as the terminal sends it.
std::vector<uint8_t> BuildFrame(uint8_t type, const std::vector<uint8_t>& data);
// "CC 00 07 00 07 00 | 56 ..." for printing.
std::string Describe(const Frame& f);

class Terminal {
 public:
  explicit Terminal(Options options);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  const Options& options() const { return options_; }

  bool Connect();
  // The registration frame: prefix + address, NUL-terminated.
  bool Register();
  bool SendFrame(uint8_t type, const std::vector<uint8_t>& data);
  bool SendData(const std::vector<uint8_t>& data) { return SendFrame(7, data); }
  bool SendRaw(const std::vector<uint8_t>& bytes);

  // The next frame, whatever its type. False on time-out or when the server closed.
  bool ReadFrame(Frame* f, int timeout_ms);
  // The next type-2 frame; polls on the way are counted and skipped.
  bool ReadData(Frame* f, int timeout_ms);
  // True when the server closes the connection within the time (data before is skipped).
  bool WaitClosed(int timeout_ms);
  bool closed() const { return closed_; }
  void Close();

  // Reads the registration reply and the initialisation command, and answers it as the
  // options say. True when the terminal answered "." (or, for the other answers, when
  // the command arrived). *error says what went wrong.
  bool Initialise(int timeout_ms, std::string* error);
  // Connect, Register, Initialise.
  bool StartUp(int timeout_ms, std::string* error);

  int polls() const { return polls_; }
  int init_commands() const { return init_commands_; }
  // Called with a line for every frame sent or received (for the command's output).
  std::function<void(const std::string&)> trace;

 private:
  bool Fill(int timeout_ms);

  Options options_;
  int fd_ = -1;
  bool closed_ = false;
  std::vector<uint8_t> in_;
  int polls_ = 0;
  int init_commands_ = 0;
};

struct FleetOptions {
  Options base;  // server, port, type, init; local/address set per terminal
  int count = 1;
  std::string first_local = "127.0.0.10";  // terminal i connects from first + i
  // One attempt. Long: with many terminals connecting at once the listening backlog
  // overflows and the kernel completes connections seconds later; a terminal that gave up
  // early would meet its own late connection as a double connection.
  int startup_timeout_ms = 30000;
  int deadline_ms = 60000;  // all attempts of one terminal
  // At most this many terminals are starting up at a time (0: no limit). A herd larger
  // than the server's listening backlog waits for the kernel's retransmissions.
  int max_starting = 0;
};

struct FleetResult {
  int in_service = 0;  // terminals that completed their start-up
  int attempts = 0;    // start-ups tried in all
};

// Starts `count` terminals, each retrying until in service or its deadline; returns once
// every terminal has either reached service or given up. The terminals then stay
// connected, reading and ignoring what comes, until Stop(); Stop closes them all.
class Fleet {
 public:
  explicit Fleet(FleetOptions options);
  ~Fleet();
  FleetResult Start();
  void Stop();

 private:
  struct Member;
  FleetOptions options_;
  std::vector<Member*> members_;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::condition_variable cv_;
  int settled_ = 0;     // guarded by mu_
  int starting_ = 0;    // guarded by mu_
  FleetResult result_;  // guarded by mu_
};

}  // namespace vonel::sim
