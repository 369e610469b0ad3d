/*
 * Builds the simulated terminal's reply to a server command according to a CommandMode, and runs a
 * timed loop that answers commands. The loop reads frames until a deadline, a close or a caller's
 * stop test, recording each frame, counting polls and passing each data frame to CommandAnswer.
 * CommandAnswer sends the default mode to KnownAnswer's fixed replies. ParseCommandMode maps a
 * command-line word to a mode, and DescribeCommand formats a command for printing.
 */
#include "tools/nodar-sim/commands.h"

#include <chrono>
#include <cstdio>

namespace vonel::sim {

namespace {

constexpr char kNotImplemented[] = "NAO IMPLEMENTADO";

// The steady clock is not moved by changes to the wall clock, so its values only matter as
// differences such as the deadline below.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The answer of a terminal that knows the command.
Bytes KnownAnswer(const Bytes& command) {
  // CommandAnswer rejects empty commands before calling this, so command[0] exists; a one-byte
  // command gets param 0.
  const uint8_t code = command[0];
  const uint8_t param = command.size() > 1 ? command[1] : 0;
  switch (code) {
    case 'c':  // program version 09.14.00 of a model 2 terminal
      return {'c', 0x00, 0x09, 0x14, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00};
    case 'g':
    case '&':  // result '0': done
      return {code, '0'};
    case 'm':  // 100 free on-line and 50 free off-line positions
      // Only parameter '2' gets both counts; any other parameter is echoed with the single count
      // 0x0064.
      if (param == '2') return {'m', '2', 0x00, 0x64, 0x00, 0x32};
      return {'m', param, 0x00, 0x64};
    case '{':  // result 0, status 0
      return {'{', 0x00, 0x00};
    case '-':
      return {'-', 0x00};
    case 'l':  // a list: loaded, 80 positions free
      return {'l', 0x01, 0x00, 0x00, 0x50};
    case '1':
    case '2':
    case '0':
    case '3':
    case '4':  // a record collection: no records stored
      return {code, 0xFF};
    default:  // the date and time, the plain commands, the template steps ...
      return {code};
  }
}

}  // namespace

bool ParseCommandMode(const std::string& text, CommandMode* mode) {
  if (text == "answer") {
    *mode = CommandMode::kAnswer;
  } else if (text == "other") {
    *mode = CommandMode::kOtherCode;
  } else if (text == "nao") {
    *mode = CommandMode::kNotImplemented;
  } else if (text == "silent") {
    *mode = CommandMode::kSilent;
  } else {
    // On an unknown word *mode is left untouched, so the caller's default stands.
    return false;
  }
  return true;
}

std::optional<Bytes> CommandAnswer(const Bytes& command, CommandMode mode) {
  if (command.empty()) return std::nullopt;
  switch (mode) {
    case CommandMode::kAnswer:
      return KnownAnswer(command);
    case CommandMode::kOtherCode:
      // The byte wraps in uint8_t: 'a' (0x61) is answered with 'b' (0x62), and 0xFF with 0x00.
      return Bytes{static_cast<uint8_t>(command[0] + 1)};
    case CommandMode::kNotImplemented:
      // sizeof counts the terminating null, so the -1 keeps only the 16 text bytes.
      return Bytes(kNotImplemented, kNotImplemented + sizeof kNotImplemented - 1);
    case CommandMode::kSilent:
      break;
  }
  // kSilent, and any value outside the enum, gives no answer.
  return std::nullopt;
}

Served ServeCommands(Terminal& t, CommandMode mode, int duration_ms,
                     const std::function<bool(const Served&)>& until) {
  Served s;
  const int64_t start = NowMs();
  // With duration_ms 0 or less, the first check breaks at once and an empty Served is returned.
  const int64_t deadline = start + duration_ms;
  for (;;) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) break;
    Frame f;
    // The read waits at most the time left, so the loop ends near the deadline. A failed read that
    // is only a timeout loops back, and the deadline check ends the loop.
    if (!t.ReadFrame(&f, static_cast<int>(left))) {
      s.closed = t.closed();
      if (s.closed) break;
      continue;
    }
    // Times are relative to start; a frame read 1200 ms in is recorded with ms 1200.
    s.frames.push_back({NowMs() - start, f.type, f.data});
    if (f.type == 9) {
      ++s.polls;
    } else if (f.type == 2) {
      s.commands.push_back(f.data);
      // Only data frames are recorded as commands and answered; in silent mode the command is
      // still recorded.
      if (std::optional<Bytes> answer = CommandAnswer(f.data, mode)) t.SendData(*answer);
    }
    // The stop test runs only after a frame is recorded, never on a timeout.
    if (until && until(s)) break;
  }
  return s;
}

std::string DescribeCommand(const Bytes& command) {
  if (command.empty()) return "comando vazio";
  char text[48];
  const uint8_t code = command[0];
  // Non-printable codes show as '?' but always in hex; {0x05, 1, 2} gives "comando '?' (05), 3
  // bytes".
  snprintf(text, sizeof text, "comando '%c' (%02X), %zu bytes",
           code >= 0x20 && code < 0x7F ? code : '?', code, command.size());
  return text;
}

}  // namespace vonel::sim
