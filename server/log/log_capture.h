// The tests' capture of what a component reports. As a LogSink it is handed to a component
// (a terminal and its machines); with kProcessWriters it also takes every line and event
// of the process writers (LogLine, LogDbError, LogEvent ...) while it lives. Events are kept
// with their finished text, as the system log receives them. Any thread may report.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_sink.h"
#include "platform/mutex.h"
#include "server/log/event_messages.h"
#include "server/log/operator_log.h"

namespace vonel {

class LogCapture final : public LogSink {
 public:
  enum Scope { kOwnLinesOnly, kProcessWriters };

  struct Event {
    int level;
    uint32_t id;
    std::string text;
  };

  explicit LogCapture(Scope scope = kOwnLinesOnly) : scope_(scope) {
    if (scope_ != kProcessWriters) return;
    SetLineObserver([this](const std::string& line) { Add(line); });
    events_sink_.owner = this;
    SetProcessEventSink(&events_sink_);
  }
  ~LogCapture() override {
    if (scope_ != kProcessWriters) return;
    SetLineObserver(nullptr);
    SetProcessEventSink(nullptr);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  void Line(const std::string& text) override { Add(text); }
  void Event(int level, uint32_t id, const std::string& text) override {
    AddEvent(level, id, FormatEventText(id, text));
  }

  std::vector<std::string> lines() const {
    MutexLock lock(&mu_);
    return lines_;
  }
  std::vector<struct Event> events() const {
    MutexLock lock(&mu_);
    return events_;
  }
  // How many lines are exactly `line`.
  int Count(std::string_view line) const {
    MutexLock lock(&mu_);
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
  }
  bool Has(std::string_view line) const { return Count(line) > 0; }
  // How many lines start with `prefix`.
  int CountPrefix(std::string_view prefix) const {
    MutexLock lock(&mu_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
      return l.compare(0, prefix.size(), prefix) == 0;
    }));
  }
  bool HasPrefix(std::string_view prefix) const { return CountPrefix(prefix) > 0; }
  // True when these lines occur in this order (others may come between them).
  bool InOrder(const std::vector<std::string>& wanted) const {
    MutexLock lock(&mu_);
    size_t at = 0;
    for (const std::string& w : wanted) {
      while (at < lines_.size() && lines_[at] != w) ++at;
      if (at == lines_.size()) return false;
      ++at;
    }
    return true;
  }
  // Events with this id (and, when given, exactly this finished text).
  int CountEvents(uint32_t id, std::string_view text = {}) const {
    MutexLock lock(&mu_);
    return static_cast<int>(std::count_if(
        events_.begin(), events_.end(),
        [&](const struct Event& e) { return e.id == id && (text.empty() || e.text == text); }));
  }
  bool HasEvent(uint32_t id, std::string_view text) const { return CountEvents(id, text) > 0; }
  void Clear() {
    MutexLock lock(&mu_);
    lines_.clear();
    events_.clear();
  }

 private:
  struct ProcessEvents final : EventSink {
    LogCapture* owner = nullptr;
    void Report(int level, uint32_t id, const std::string& text) override {
      owner->AddEvent(level, id, text);
    }
  };

  void Add(const std::string& line) {
    MutexLock lock(&mu_);
    lines_.push_back(line);
  }
  void AddEvent(int level, uint32_t id, const std::string& text) {
    MutexLock lock(&mu_);
    events_.push_back({level, id, text});
  }

  const Scope scope_;
  mutable Mutex mu_;
  std::vector<std::string> lines_ GUARDED_BY(mu_);
  std::vector<struct Event> events_ GUARDED_BY(mu_);
  ProcessEvents events_sink_;
};

}  // namespace vonel
