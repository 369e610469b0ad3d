/*
 * Formats printf-style lines to at most 1024 characters and hands them to one process-wide
 * LogWriter, first showing each to a test observer when one is installed. The error writers report
 * a system-log event through the process event sink before writing the same text as a line.
 * LogSink's helpers format and then call its virtual Line, Event and Dump. ProcessSink routes
 * those back to the free writers, so a component given ProcessLog() takes the same path as
 * LogLine.
 */
#include "server/log/operator_log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "platform/event_sink.h"
#include "platform/mutex.h"
#include "server/log/event_messages.h"
#include "server/log/log_writer.h"

namespace vonel {

namespace {

LogWriter& Writer() {
  static LogWriter* writer = new LogWriter;  // never destroyed: threads log until exit
  return *writer;
}

// The tests' observer of every line, called on the thread that logs. Looked at only when
// one is installed, so that the lines of a running server take no lock here.
struct Observer {
  Mutex mu;
  std::function<void(const std::string&)> function GUARDED_BY(mu);
  // Read without the lock as a cheap filter; Observe decides again under mu whether a function is
  // really set.
  std::atomic<bool> installed{false};
};

Observer& TheObserver() {
  static Observer* observer = new Observer;
  return *observer;
}

void Observe(const std::string& text) {
  Observer& o = TheObserver();
  if (!o.installed.load(std::memory_order_relaxed)) return;
  MutexLock lock(&o.mu);
  // The callback runs while mu is held. Calls from different threads are therefore serialized, and
  // SetLineObserver waits for a running call to return.
  if (o.function) o.function(text);
}

std::string Format(const char* format, va_list args) {
  char buffer[1025];
  // vsnprintf returns the length the full text would have had. For 3000 characters n is 3000, the
  // buffer holds the first 1024 plus the terminator, and the min below keeps those 1024. A
  // negative n, from an encoding error, yields an empty line.
  int n = vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) return std::string();
  return std::string(buffer, std::min<size_t>(static_cast<size_t>(n), 1024));
}

// The observer sees the text before the writer queues it; the copy taken by value is then moved
// into the writer.
void WriteLine(std::string text) {
  Observe(text);
  Writer().Line(std::move(text));
}

class ProcessSink final : public LogSink {
 public:
  void Line(const std::string& text) override { WriteLine(text); }
  // Routes dumps to LogDump, which leaves the formatting to the writer thread instead of the base
  // class's per-line formatting.
  void Dump(std::span<const uint8_t> bytes, const DumpMask& mask, DumpKind kind) override {
    LogDump(bytes, mask, kind);
  }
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
  // FormatEventText merges the text into the id's table text; an id without a row passes the text
  // unchanged.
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

void LogSink::Dump(std::span<const uint8_t> bytes, const DumpMask& mask, DumpKind) {
  for (const std::string& line : HexDumpLines(bytes, mask)) Line(line);
}

void LogSink::Linef(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Line(Format(format, args));
  va_end(args);
}

void LogSink::ErrorLinev(uint32_t id, const char* format, va_list args) {
  const std::string text = Format(format, args);
  // Both calls go through the virtuals, so a capturing sink sees the event and then the line.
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

bool CreateMessageFile(const std::string& path) { return Writer().CreateFile(path); }

std::string MessageFilePath() { return Writer().FilePath(); }

void SetMessageFileLimit(uint64_t bytes) { Writer().SetSizeLimit(bytes); }

bool FlushLog(int timeout_ms) { return Writer().Flush(timeout_ms); }

void LogDump(std::span<const uint8_t> bytes, const DumpMask& mask, DumpKind kind) {
  if (TheObserver().installed.load(std::memory_order_relaxed)) {
    // Hex lines are built on the calling thread only for the observer; the writer formats its own
    // copy from the bytes.
    for (const std::string& line : HexDumpLines(bytes, mask)) Observe(line);
  }
  Writer().Dump(bytes, mask, kind);
}

void OpenOperatorLog() { Writer().OpenOperatorLog(); }

std::vector<std::string> OperatorLogLines() { return Writer().OperatorLogLines(); }

void ResetOperatorLog() { Writer().ResetOperatorLog(); }

void SetConsoleEcho(bool on) { Writer().SetEcho(on); }

void SetLineObserver(std::function<void(const std::string&)> observer) {
  Observer& o = TheObserver();
  MutexLock lock(&o.mu);
  // The flag and the function change together under mu; an empty function turns the flag off.
  o.installed.store(static_cast<bool>(observer));
  o.function = std::move(observer);
}

}  // namespace vonel
