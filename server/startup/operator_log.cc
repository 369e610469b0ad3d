/*
 * Sends every log line through one process-wide state. Each line is appended to the message file,
 * kept in a bounded operator log once it is opened, echoed to standard output when enabled, and
 * passed to an optional observer. All four outputs happen under one mutex so that lines do not
 * interleave. The error variants also report to the platform event sink first. Terminal events get
 * the terminal's address and event code through a separately installed callback guarded by its own
 * mutex.
 */
#include "server/startup/operator_log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/event_sink.h"
#include "server/startup/event_messages.h"
#include "server/startup/message_file.h"

namespace vonel {

namespace {

// The operator log keeps this many of its latest lines; older ones live on in the
// message file.
constexpr size_t kOperatorLogLines = 5000;

// mu guards the file, operator lines, echo and observer. info_mu guards only the terminal
// callback, so a lookup never waits on log output.
struct LogState {
  std::mutex mu;  // orders the outputs of one line against those of another
  MessageFile file;
  bool operator_log_open = false;
  std::deque<std::string> operator_lines;
  bool echo = false;
  std::function<void(const std::string&)> observer;
  std::mutex info_mu;
  TerminalEventInfo terminal_info;
};

LogState& State() {
  static LogState* state = new LogState;  // never destroyed: threads log until exit
  return *state;
}

std::string Format(const char* format, va_list args) {
  char buffer[1025];
  // vsnprintf returns the full length even when it truncates, so the min keeps at most the 1024
  // characters that fit. A 1500-character line keeps its first 1024, and a formatting error gives
  // an empty line.
  int n = vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) return std::string();
  return std::string(buffer, std::min<size_t>(static_cast<size_t>(n), 1024));
}

void WriteLine(const std::string& text) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.file.Append(text);
  if (s.operator_log_open) {
    s.operator_lines.push_back(text);
    // Beyond 5000 lines the oldest is dropped, so the deque stays at kOperatorLogLines.
    if (s.operator_lines.size() > kOperatorLogLines) s.operator_lines.pop_front();
  }
  if (s.echo) {
    fwrite(text.data(), 1, text.size(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
  }
  // The observer runs while mu is held, so it must not log, because std::mutex is not recursive.
  if (s.observer) s.observer(text);
}

bool TerminalInfo(int nt, std::string* end_ip, uint32_t* code) {
  LogState& s = State();
  TerminalEventInfo info;
  {
    std::lock_guard<std::mutex> lock(s.info_mu);
    // The callback is copied under the lock and called outside it, so a slow lookup does not block
    // SetTerminalEventInfo. An empty callback gives false.
    info = s.terminal_info;
  }
  return info && info(nt, end_ip, code);
}

}  // namespace

void LogLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(format, args);
  va_end(args);
  WriteLine(text);
}

void LogDbError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(format, args);
  va_end(args);
  // The event is reported before the line is written to the log outputs.
  LogEvent(kLevelError, kEventDbError, text);
  WriteLine(text);
}

void LogTerminalError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(format, args);
  va_end(args);
  LogEvent(kLevelError, kEventTerminalError, text);
  WriteLine(text);
}

void LogEvent(int level, uint32_t id, const std::string& text) {
  ProcessEventSink().Report(level, id, FormatEventText(id, text));
}

void LogLevel(int level, uint32_t id, const std::string& text) {
  LogEvent(level, id, text);
  WriteLine(text);
}

void LogTerminalEvent(int nt, int level) {
  std::string end_ip;
  uint32_t code = 0;
  if (!TerminalInfo(nt, &end_ip, &code)) return;
  std::string text = end_ip + "-" + std::to_string(nt) + " - ";
  // Cut to 20 characters: a 16-character address with "-12 - " makes 22 characters and loses its
  // last two.
  if (text.size() > 20) text.resize(20);
  LogEvent(level, code, text);
}

void LogTerminalEventValue(int nt, int level, long number) {
  std::string end_ip;
  uint32_t code = 0;
  if (!TerminalInfo(nt, &end_ip, &code)) return;
  // Unlike LogTerminalEvent, this text is not cut to 20 characters.
  LogEvent(level, code, end_ip + "-" + std::to_string(nt) + " - " + std::to_string(number));
}

void SetTerminalEventInfo(TerminalEventInfo info) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.info_mu);
  s.terminal_info = std::move(info);
}

bool CreateMessageFile(const std::string& path) { return State().file.Create(path); }

std::string MessageFilePath() { return State().file.path(); }

void OpenOperatorLog() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.operator_log_open = true;
}

std::vector<std::string> OperatorLogLines() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  return std::vector<std::string>(s.operator_lines.begin(), s.operator_lines.end());
}

void ResetOperatorLog() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  // Clears the kept lines but leaves the operator log open, so new lines are still collected.
  s.operator_lines.clear();
}

void SetConsoleEcho(bool on) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.echo = on;
}

void SetLineObserver(std::function<void(const std::string&)> observer) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.observer = std::move(observer);
}

}  // namespace vonel
