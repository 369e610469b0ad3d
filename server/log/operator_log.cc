#include "server/log/operator_log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>

#include "platform/event_sink.h"
#include "platform/mutex.h"
#include "server/log/event_messages.h"
#include "server/log/message_file.h"

namespace vonel {

namespace {

// The operator log keeps this many of its latest lines; older ones live on in the
// message file.
constexpr size_t kOperatorLogLines = 5000;

struct LogState {
  Mutex mu;  // orders the outputs of one line against those of another
  MessageFile file;
  bool operator_log_open GUARDED_BY(mu) = false;
  std::deque<std::string> operator_lines GUARDED_BY(mu);
  bool echo GUARDED_BY(mu) = false;
  std::function<void(const std::string&)> observer GUARDED_BY(mu);
};

LogState& State() {
  static LogState* state = new LogState;  // never destroyed: threads log until exit
  return *state;
}

std::string Format(const char* format, va_list args) {
  char buffer[1025];
  int n = vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) return std::string();
  return std::string(buffer, std::min<size_t>(static_cast<size_t>(n), 1024));
}

void WriteLine(const std::string& text) {
  LogState& s = State();
  MutexLock lock(&s.mu);
  s.file.Append(text);
  if (s.operator_log_open) {
    s.operator_lines.push_back(text);
    if (s.operator_lines.size() > kOperatorLogLines) s.operator_lines.pop_front();
  }
  if (s.echo) {
    fwrite(text.data(), 1, text.size(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
  }
  if (s.observer) s.observer(text);
}

class ProcessSink final : public LogSink {
 public:
  void Line(const std::string& text) override { WriteLine(text); }
  void Event(int level, uint32_t id, const std::string& text) override {
    LogEvent(level, id, text);
  }
};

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

std::string VFormat(const char* format, va_list args) { return Format(format, args); }

std::string TerminalEventText(std::string_view end_ip, int nt) {
  std::string text = std::string(end_ip) + "-" + std::to_string(nt) + " - ";
  if (text.size() > 20) text.resize(20);
  return text;
}

std::string TerminalEventValueText(std::string_view end_ip, int nt, long number) {
  return std::string(end_ip) + "-" + std::to_string(nt) + " - " + std::to_string(number);
}

void LogSink::Linef(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Line(Format(format, args));
  va_end(args);
}

void LogSink::ErrorLinev(uint32_t id, const char* format, va_list args) {
  const std::string text = Format(format, args);
  Event(kLevelError, id, text);
  Line(text);
}

void LogSink::DbErrorf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ErrorLinev(kEventDbError, format, args);
  va_end(args);
}

void LogSink::TerminalErrorf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ErrorLinev(kEventTerminalError, format, args);
  va_end(args);
}

LogSink& ProcessLog() {
  static ProcessSink* sink = new ProcessSink;  // never destroyed: threads log until exit
  return *sink;
}

bool CreateMessageFile(const std::string& path) { return State().file.Create(path); }

std::string MessageFilePath() { return State().file.path(); }

void OpenOperatorLog() {
  LogState& s = State();
  MutexLock lock(&s.mu);
  s.operator_log_open = true;
}

std::vector<std::string> OperatorLogLines() {
  LogState& s = State();
  MutexLock lock(&s.mu);
  return std::vector<std::string>(s.operator_lines.begin(), s.operator_lines.end());
}

void ResetOperatorLog() {
  LogState& s = State();
  MutexLock lock(&s.mu);
  s.operator_lines.clear();
}

void SetConsoleEcho(bool on) {
  LogState& s = State();
  MutexLock lock(&s.mu);
  s.echo = on;
}

void SetLineObserver(std::function<void(const std::string&)> observer) {
  LogState& s = State();
  MutexLock lock(&s.mu);
  s.observer = std::move(observer);
}

}  // namespace vonel
