// The writers through which every part of the server reports.
//
//   LogLine               operator line: message file, operator log, console
//   LogDbError            error line: event 209 (level 1), then as LogLine
//   LogTerminalError      error line: event 210 (level 1), then as LogLine
//   LogEvent              system-log event only: level, id, text
//   LogLevel              the start-up's level logger: LogEvent and the same operator line
//   LogTerminalEvent      event with the slot's event code and "end_ip-nt - " as text
//   LogTerminalEventValue the same with a number appended
//
// All writers may be called from any thread. Formats are printf-style; a line holds at
// most 1024 characters. The operator log (what the operator's window shows) is kept in
// memory: OperatorLogLines() returns its latest lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
void LogTerminalEvent(int nt, int level);
void LogTerminalEventValue(int nt, int level, long number);

// What a terminal event needs from the connection table: the slot's address text and
// its current event code. Installed by the terminal link; false when nt is unknown.
using TerminalEventInfo = std::function<bool(int nt, std::string* end_ip, uint32_t* code)>;
void SetTerminalEventInfo(TerminalEventInfo info);

// The message file receives lines from the start; this switches it to the timestamped
// file (created empty). False when it cannot be created.
bool CreateMessageFile(const std::string& path);
std::string MessageFilePath();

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
