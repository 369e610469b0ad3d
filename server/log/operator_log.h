// The writers through which every part of the server reports.
//
//   LogLine               operator line: message file, operator log, console
//   LogDbError            error line: event 209 (level 1), then as LogLine
//   LogTerminalError      error line: event 210 (level 1), then as LogLine
//   LogEvent              system-log event only: level, id, text
//   LogLevel              the start-up's level logger: LogEvent and the same operator line
//
// All writers may be called from any thread and never wait for the disk: they hand the
// line to the log's writer thread (log_writer.h). Formats are printf-style, formatted by
// the caller; a line holds at most 1024 characters. The operator log (what the operator's
// window shows) is kept in memory: OperatorLogLines() returns its latest lines.
//
// A component that is given a LogSink (a terminal and its machines) reports through it
// instead; ProcessLog() is the sink of these process writers, and tests hand the
// component a capturing sink of their own (log_capture.h).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/log/hex_dump.h"

namespace vonel {

inline constexpr int kLevelError = 1;
inline constexpr int kLevelWarning = 2;
inline constexpr int kLevelInfo = 4;

inline constexpr uint32_t kEventDbError = 209;
inline constexpr uint32_t kEventTerminalError = 210;

void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogDbError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogTerminalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogEvent(int level, uint32_t id, const std::string& text);
void LogLevel(int level, uint32_t id, const std::string& text);

// printf-style formatting to a line of at most 1024 characters.
std::string VFormat(const char* format, va_list args);

// The text of a terminal event: the terminal's address, "-", the slot number, " - ", cut
// to its first 20 characters; with a number, the number follows and nothing is cut.
std::string TerminalEventText(std::string_view end_ip, int nt);
std::string TerminalEventValueText(std::string_view end_ip, int nt, long number);

// Where a component's lines and events go.
class LogSink {
 public:
  virtual ~LogSink() = default;
  // An operator line (message file, operator log, console).
  virtual void Line(const std::string& text) = 0;
  // An event of the system log: `text` is what the event's table text inserts for "%1".
  virtual void Event(int level, uint32_t id, const std::string& text) = 0;
  // The dump of a frame's bytes, as lines (hex_dump.h), with the bytes of `mask` hidden.
  virtual void Dump(std::span<const uint8_t> bytes, const DumpMask& mask,
                    DumpKind kind = DumpKind::kFrame);

  // printf-style operator line.
  void Linef(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Error lines: event 209 (database) or 210 (terminal) at level 1, then the line.
  void DbErrorf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void TerminalErrorf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The same with the values already taken: event `id` at level 1, then the line.
  void ErrorLinev(uint32_t id, const char* format, va_list args);
};

// The process writers above as a sink. Lives until the process ends.
LogSink& ProcessLog();

// The dump of a frame's bytes as lines of the message file, formatted by the log's writer
// thread (log_writer.h); the bytes of `mask` (a personal code) are hidden.
void LogDump(std::span<const uint8_t> bytes, const DumpMask& mask = {},
             DumpKind kind = DumpKind::kFrame);

// The message file receives lines from the start; this switches it to the timestamped
// file (created empty). False when it cannot be created.
bool CreateMessageFile(const std::string& path);
std::string MessageFilePath();
// A new message file is started once the current one passes `bytes` (0: never).
void SetMessageFileLimit(uint64_t bytes);
// Lines are written by the writer thread as soon as they are queued; this waits until
// every line logged before the call is written (at most `timeout_ms`), for the end of the
// process. False when the time ran out.
bool FlushLog(int timeout_ms);

// The operator log exists from the moment the server's windows would; lines logged
// before are only in the message file.
void OpenOperatorLog();
std::vector<std::string> OperatorLogLines();
// Clears the operator log's lines (for the refresh of the status lists, and for tests).
void ResetOperatorLog();
// Echo of every line on standard output (on in the foreground).
void SetConsoleEcho(bool on);

// Test hook: every line written by any writer, in order, including those before the
// operator log exists. Pass an empty function to remove.
void SetLineObserver(std::function<void(const std::string&)> observer);

}  // namespace vonel
