// Where events of the system log go. The server reports an event as a level (1 error,
// 2 warning, 4 information), a numeric event id and the finished text; the production
// sink is syslog, tests install a capturing sink and read back what was reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "platform/mutex.h"

namespace vonel {

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void Report(int level, uint32_t id, const std::string& text) = 0;
};

// syslog(3), facility LOG_DAEMON, the given ident; the line is "[id] text".
class SyslogSink final : public EventSink {
 public:
  explicit SyslogSink(std::string ident);
  ~SyslogSink() override;
  void Report(int level, uint32_t id, const std::string& text) override;

 private:
  std::string ident_;  // openlog keeps the pointer: it must live as long as the sink
};

class CapturingSink final : public EventSink {
 public:
  struct Entry {
    int level;
    uint32_t id;
    std::string text;
  };
  void Report(int level, uint32_t id, const std::string& text) override;
  std::vector<Entry> entries() const;
  // True when an event with this id and exactly this text was reported.
  bool Has(uint32_t id, const std::string& text) const;
  void Clear();

 private:
  mutable Mutex mu_;
  std::vector<Entry> entries_ GUARDED_BY(mu_);
};

// Appends "level id text" lines to a file; for diagnostics and for tests that watch a
// whole process. Chosen by ProcessEventSink() when VONEL_EVENT_LOG names a file.
class FileSink final : public EventSink {
 public:
  explicit FileSink(std::string path) : path_(std::move(path)) {}
  void Report(int level, uint32_t id, const std::string& text) override;

 private:
  Mutex mu_;  // one line of the file at a time
  std::string path_;
};

// The sink every component reports to: the installed one, else a file sink when the
// environment variable VONEL_EVENT_LOG names a file, else syslog.
EventSink& ProcessEventSink();
// Installs `sink` (nullptr: back to a syslog sink with the ident given last, or "Vonel").
void SetProcessEventSink(EventSink* sink);
// Sets the ident of the process's syslog sink (the event source name).
void SetSyslogIdent(const std::string& ident);

}  // namespace vonel
