#include "platform/event_sink.h"

#include <syslog.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vonel {

namespace {
int Priority(int level) {
  switch (level) {
    case 1:
      return LOG_ERR;
    case 2:
      return LOG_WARNING;
    default:
      return LOG_INFO;
  }
}
}  // namespace

SyslogSink::SyslogSink(std::string ident) : ident_(std::move(ident)) {
  openlog(ident_.c_str(), LOG_PID | LOG_NDELAY, LOG_DAEMON);
}

SyslogSink::~SyslogSink() { closelog(); }

void SyslogSink::Report(int level, uint32_t id, const std::string& text) {
  syslog(LOG_DAEMON | Priority(level), "[%u] %s", id, text.c_str());
}

void CapturingSink::Report(int level, uint32_t id, const std::string& text) {
  MutexLock lock(&mu_);
  entries_.push_back(Entry{level, id, text});
}

std::vector<CapturingSink::Entry> CapturingSink::entries() const {
  MutexLock lock(&mu_);
  return entries_;
}

bool CapturingSink::Has(uint32_t id, const std::string& text) const {
  MutexLock lock(&mu_);
  for (const auto& e : entries_) {
    if (e.id == id && e.text == text) return true;
  }
  return false;
}

void CapturingSink::Clear() {
  MutexLock lock(&mu_);
  entries_.clear();
}

void FileSink::Report(int level, uint32_t id, const std::string& text) {
  MutexLock lock(&mu_);
  if (FILE* f = fopen(path_.c_str(), "a")) {
    fprintf(f, "%d %u %s\n", level, id, text.c_str());
    fclose(f);
  }
}

namespace {
Mutex sink_mu;
// Never destroyed at exit: threads that are not joined may report while the process runs
// its exit-time destructors.
EventSink* default_sink GUARDED_BY(sink_mu) = nullptr;
std::string syslog_ident GUARDED_BY(sink_mu) = "Vonel";
std::atomic<EventSink*> installed{nullptr};
}  // namespace

EventSink& ProcessEventSink() {
  if (EventSink* sink = installed.load(std::memory_order_acquire)) return *sink;
  MutexLock lock(&sink_mu);
  if (!default_sink) {
    const char* file = getenv("VONEL_EVENT_LOG");
    if (file != nullptr && *file != '\0') {
      default_sink = new FileSink(file);
    } else {
      default_sink = new SyslogSink(syslog_ident);
    }
  }
  installed.store(default_sink, std::memory_order_release);
  return *default_sink;
}

void SetProcessEventSink(EventSink* sink) { installed.store(sink, std::memory_order_release); }

void SetSyslogIdent(const std::string& ident) {
  MutexLock lock(&sink_mu);
  syslog_ident = ident;
  if (default_sink) {
    // Replace the open sink only when it is not the one in use by another thread right
    // now; the ident is set once at start-up, before any thread reports.
    if (installed.load() == default_sink) installed.store(nullptr);
    delete default_sink;
    default_sink = nullptr;
  }
}

}  // namespace vonel
