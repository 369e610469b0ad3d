/*
 * Producers push heap-allocated Records onto the lock-free stack head_ and wake the writer thread
 * through idle_. Run takes the whole stack at once, reverses it into arrival order and hands it to
 * Write. Write turns lines and admitted dumps into a Batch. At each create or flush, and at the
 * end of the pass, it writes the batch with one Append, echoes it, adds the operator-log lines and
 * checks for rotation. queued_bytes_ is raised by producers and lowered by the writer per record,
 * so the queue limit tracks what is still pending; CreateFile and Flush block on a Completion that
 * the writer finishes.
 */
#include "server/log/log_writer.h"

#include <cinttypes>
#include <cstdio>

#include "platform/clock.h"
#include "server/log/message_file.h"

namespace vonel {

// The outcome of a request that waits for the writer (a new file, a flush).
struct LogWriter::Completion {
  Mutex mu;
  CondVar cv;
  bool finished GUARDED_BY(mu) = false;
  bool ok GUARDED_BY(mu) = false;

  // Called by the writer thread; it wakes every waiter, because a caller may already be blocked in
  // Wait.
  void Finish(bool result) {
    MutexLock lock(&mu);
    finished = true;
    ok = result;
    cv.SignalAll();
  }
  // False when `timeout_ms` (< 0: no limit) passed first.
  bool Wait(int timeout_ms, bool* result) {
    MutexLock lock(&mu);
    // The deadline is fixed once, so wakeups without a Finish do not stretch the wait; with a
    // negative timeout it is computed but never used.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    while (!finished) {
      if (timeout_ms < 0) {
        cv.Wait(&mu);
      } else if (!cv.WaitUntil(&mu, deadline)) {
        break;
      }
    }
    // A timed-out wait reports false even if the writer later succeeds.
    if (result != nullptr) *result = finished && ok;
    return finished;
  }
};

struct LogWriter::Record {
  enum Kind : uint8_t { kLine, kDump, kCreate, kFlush, kStop };

  Record* next = nullptr;
  Kind kind = kLine;
  DumpKind dump_kind = DumpKind::kFrame;
  std::string text;  // the line, or the path of a new file
  std::vector<uint8_t> bytes;
  DumpMask mask;
  // Shared between the waiting caller and the record, so the Completion outlives the record that
  // the writer deletes right after Finish.
  std::shared_ptr<Completion> done;
  // Subtracted again by the writer once the record is handled, whether or not anything was written
  // for it.
  int64_t cost = 0;  // what it adds to queued_bytes_
};

// What one pass of the writer has to write: the message file's text, the console's, and
// the operator log's new lines.
class LogWriter::Batch {
 public:
  void AddLine(const std::string& text, bool echo, bool operator_log) {
    file_ += text;
    file_ += "\r\n";
    if (echo) {
      console_ += text;
      console_ += '\n';
    }
    if (operator_log) lines_.push_back(text);
  }
  bool empty() const { return file_.empty(); }
  std::string file_;
  std::string console_;
  std::vector<std::string> lines_;
};

LogWriter::LogWriter() : file_(std::make_unique<MessageFile>()) {
  {
    MutexLock lock(&path_mu_);
    path_ = file_->path();
  }
  thread_ = std::thread([this] { Run(); });
}

LogWriter::~LogWriter() {
  // The stop travels through the same queue, so every record pushed before it is written before
  // Run returns and join completes.
  auto r = new Record;
  r->kind = Record::kStop;
  Push(r);
  thread_.join();
}

void LogWriter::Push(Record* r) {
  Record* old = head_.load(std::memory_order_relaxed);
  // Each failed compare-exchange reloads old, so next is relinked before the retry; the stack ends
  // up newest first.
  do {
    r->next = old;
  } while (!head_.compare_exchange_weak(old, r));
  // Notifies only when the writer had flagged itself idle, so producers pay for a wakeup only
  // while it sleeps or is about to.
  if (idle_.exchange(false)) idle_.notify_one();
}

void LogWriter::Line(std::string text) {
  // Each line is charged its length plus 64; a 100-byte line costs 164. fetch_add returns the
  // total before this line, so the check tests the total with it, and a refused line is taken back
  // out.
  const int64_t cost = static_cast<int64_t>(text.size()) + 64;
  if (queued_bytes_.fetch_add(cost) + cost > kQueueLimitBytes) {
    queued_bytes_.fetch_sub(cost);
    dropped_lines_.fetch_add(1);
    return;
  }
  auto r = new Record;
  r->text = std::move(text);
  r->cost = cost;
  Push(r);
}

void LogWriter::Dump(std::span<const uint8_t> bytes, const DumpMask& mask, DumpKind kind) {
  if (bytes.empty()) return;
  // Three characters per dumped byte plus 64. When refused, the loss is counted in dump lines,
  // rounded up: 56 bytes count as (56 + 27) / 28 = 2.
  const int64_t cost = static_cast<int64_t>(bytes.size()) * 3 + 64;
  if (queued_bytes_.fetch_add(cost) + cost > kQueueLimitBytes) {
    queued_bytes_.fetch_sub(cost);
    dropped_lines_.fetch_add((bytes.size() + kDumpBytesPerLine - 1) / kDumpBytesPerLine);
    return;
  }
  auto r = new Record;
  r->kind = Record::kDump;
  r->dump_kind = kind;
  r->bytes.assign(bytes.begin(), bytes.end());
  r->mask = mask;
  r->cost = cost;
  Push(r);
}

bool LogWriter::CreateFile(const std::string& path) {
  auto r = new Record;
  r->kind = Record::kCreate;
  r->text = path;
  auto done = std::make_shared<Completion>();
  r->done = done;
  Push(r);
  bool ok = false;
  // No time limit, because the caller must know whether the file exists.
  done->Wait(-1, &ok);
  return ok;
}

bool LogWriter::Flush(int timeout_ms) {
  auto r = new Record;
  r->kind = Record::kFlush;
  auto done = std::make_shared<Completion>();
  r->done = done;
  Push(r);
  // True means the writer reached the flush in time, not that the file write succeeded.
  return done->Wait(timeout_ms, nullptr);
}

std::string LogWriter::FilePath() const {
  MutexLock lock(&path_mu_);
  return path_;
}

std::vector<std::string> LogWriter::OperatorLogLines() {
  // If the flush times out, lines queued but not yet written are missing from the copy.
  Flush(5000);  // what was logged before the call is in the list
  MutexLock lock(&lines_mu_);
  return std::vector<std::string>(operator_lines_.begin(), operator_lines_.end());
}

void LogWriter::ResetOperatorLog() {
  Flush(5000);
  MutexLock lock(&lines_mu_);
  operator_lines_.clear();
}

void LogWriter::Run() {
  for (;;) {
    Record* list = head_.exchange(nullptr);
    if (list == nullptr) {
      // About to sleep: a pusher that comes after this store sees it and wakes us; one
      // that came before left its record, found by the second look.
      idle_.store(true);
      list = head_.exchange(nullptr);
      if (list == nullptr) {
        // Returns once a Push has set idle_ to false; the loop then looks at head_ again.
        idle_.wait(true);
        continue;
      }
      idle_.store(false);
    }
    // The list holds the newest record first.
    Record* fifo = nullptr;
    // Pushes A, B, C arrive as C, B, A; the reversal yields A, B, C.
    while (list != nullptr) {
      Record* next = list->next;
      list->next = fifo;
      fifo = list;
      list = next;
    }
    bool stop = false;
    // Checked before Write, which deletes the records. Records pushed in the same batch after the
    // stop are still written.
    for (Record* r = fifo; r != nullptr; r = r->next) stop = stop || r->kind == Record::kStop;
    Write(fifo);
    if (stop) return;
  }
}

bool LogWriter::AdmitRejectedDump(int64_t now_ms) {
  Limiter& l = limiter_;
  // On the first call last_ms is 0, so there is no refill. Otherwise, 250 ms at 10 per second adds
  // 2.5 tokens, capped at kRejectedBurst; a clock that did not advance adds nothing.
  if (l.last_ms != 0 && now_ms > l.last_ms) {
    l.tokens += static_cast<double>(now_ms - l.last_ms) * kRejectedPerSecond / 1000.0;
    if (l.tokens > kRejectedBurst) l.tokens = kRejectedBurst;
  }
  l.last_ms = now_ms;
  if (l.tokens < 1) {
    ++l.suppressed;
    return false;
  }
  l.tokens -= 1;
  return true;
}

void LogWriter::Rotate(Batch& batch) {
  const uint64_t limit = size_limit_.load();
  // size() is the length after the last append, so a file is only switched after a write has taken
  // it past the limit.
  if (limit == 0 || file_->size() < limit) return;
  // The new file goes beside the current one, under the same pattern of names.
  const std::string& current = file_->path();
  // The current file's directory, slash included, is kept. A path without a slash gives a bare
  // name, relative to the working directory.
  const size_t slash = current.rfind('/');
  const std::string name =
      (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) +
      MessageFile::NameFor(ProcessClock().WallSeconds());
  auto next = std::make_unique<MessageFile>();
  // Never over an existing file (a file of the same second, or of another day's same
  // second): the current one grows on until the name is free.
  if (name == file_->path() || !next->CreateNew(name)) return;
  const std::string old = file_->path();
  // Written through the old file's own Append before the switch, so it becomes that file's last
  // line.
  file_->AppendLine("Registro continua em " + name);
  file_ = std::move(next);
  {
    MutexLock lock(&path_mu_);
    path_ = name;
  }
  // The batch was emptied just before, so the next Append in write_out makes this the new file's
  // first line. It is kept out of the operator log.
  batch.AddLine("Continuacao de " + old, echo_.load(), false);
}

void LogWriter::Write(Record* fifo) {
  const bool echo = echo_.load();
  const bool operator_log = operator_log_open_.load();
  Batch batch;
  auto write_out = [&] {
    // Taking and zeroing the count in one step means a drop counted by a producer during this pass
    // lands either here or in the next summary.
    const uint64_t dropped = dropped_lines_.exchange(0);
    if (dropped > 0) {
      char text[96];
      snprintf(text, sizeof text, "%" PRIu64 " linhas do registro perdidas: fila cheia", dropped);
      batch.AddLine(text, echo, operator_log);
    }
    // The whole batch goes to the file in a single Append, and so under a single end mark.
    if (!batch.empty()) file_->Append(batch.file_);
    if (!batch.console_.empty()) {
      fwrite(batch.console_.data(), 1, batch.console_.size(), stdout);
      fflush(stdout);
    }
    if (!batch.lines_.empty()) {
      MutexLock lock(&lines_mu_);
      for (std::string& line : batch.lines_) operator_lines_.push_back(std::move(line));
      while (operator_lines_.size() > kOperatorLogLines) operator_lines_.pop_front();
    }
    // Emptied before Rotate, so the second write holds only what Rotate added.
    batch = Batch();
    Rotate(batch);
    if (!batch.empty()) {
      file_->Append(batch.file_);
      if (!batch.console_.empty()) {
        fwrite(batch.console_.data(), 1, batch.console_.size(), stdout);
        fflush(stdout);
      }
      batch = Batch();
    }
  };
  // With now set (flush, stop) the summary is written at once; otherwise at most one per 1000 ms.
  auto report_suppressed = [&](bool now) {
    Limiter& l = limiter_;
    if (l.suppressed == 0) return;
    const int64_t at = ProcessClock().NowMs();
    if (!now && at - l.last_summary_ms < 1000) return;
    l.last_summary_ms = at;
    char text[96];
    snprintf(text, sizeof text, "%" PRIu64 " quadros rejeitados sem despejo (limite de despejos)",
             l.suppressed);
    l.suppressed = 0;
    batch.AddLine(text, echo, operator_log);
  };

  Record* r = fifo;
  while (r != nullptr) {
    switch (r->kind) {
      case Record::kLine:
        batch.AddLine(r->text, echo, operator_log);
        break;
      case Record::kDump:
        // The limiter is consulted when the writer handles the dump, not when it is queued.
        if (r->dump_kind == DumpKind::kRejected && !AdmitRejectedDump(ProcessClock().NowMs())) {
          break;
        }
        for (const std::string& line : HexDumpLines(r->bytes, r->mask)) {
          batch.AddLine(line, echo, operator_log);
        }
        break;
      case Record::kCreate: {
        // What came before the create is written first, so it lands in the previous file.
        write_out();
        const bool ok = file_->Create(r->text);
        if (ok) {
          MutexLock lock(&path_mu_);
          path_ = r->text;
        }
        r->done->Finish(ok);
        break;
      }
      case Record::kFlush:
        // The summary goes into the batch before it is written, so the flush covers it.
        report_suppressed(true);
        write_out();
        r->done->Finish(true);
        break;
      case Record::kStop:
        report_suppressed(true);
        break;
    }
    queued_bytes_.fetch_sub(r->cost);
    Record* next = r->next;
    delete r;
    r = next;
  }
  // The end-of-pass summary follows the one-second spacing; the final write_out covers lines after
  // the last create or flush.
  report_suppressed(false);
  write_out();
}

}  // namespace vonel
