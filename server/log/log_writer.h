// The one writer of the message file, the operator log and the console echo.
//
// Every thread hands its lines and its frame dumps over without waiting for anybody: a
// record is pushed onto a lock-free list and the writer thread is woken if it sleeps. The
// writer takes everything queued at once, formats the dumps (masking personal codes),
// writes the batch to the message file with one write, keeps the operator log's latest
// lines and echoes the batch on the console. Lines are written as soon as they are queued;
// the order is the order in which they were handed over.
//
// It also starts a new message file once the current one passes a size limit, and limits
// the dumps of rejected frames, so that a peer that sends garbage cannot fill the disk.
//
// Threads: Line, Dump, CreateFile, Flush and the settings may be called from any thread.
// The MessageFile, the dump limiter and the console belong to the writer thread; the
// operator log's lines are guarded by lines_mu_ (the writer appends, readers copy); the
// file's path by path_mu_.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/mutex.h"
#include "server/log/hex_dump.h"

namespace vonel {

class LogWriter {
 public:
  // Dumps of rejected frames: kRejectedBurst at once, then kRejectedPerSecond.
  static constexpr int kRejectedBurst = 50;
  static constexpr int kRejectedPerSecond = 10;
  // Bytes waiting for the writer beyond which new lines are dropped (and counted) rather
  // than queued: a stalled disk must not take the server's memory.
  static constexpr int64_t kQueueLimitBytes = 64 << 20;
  // Lines of the operator log kept in memory; older ones live on in the message file.
  static constexpr size_t kOperatorLogLines = 5000;

  LogWriter();
  // Writes what is queued, then stops the writer thread.
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  void Line(std::string text);
  void Dump(std::span<const uint8_t> bytes, const DumpMask& mask, DumpKind kind);

  // Sends every later line to the new file `path` (created empty); waits for the writer.
  // False when it cannot be created (the lines keep going to the previous file).
  bool CreateFile(const std::string& path);
  // Waits until everything queued before the call is written, at most `timeout_ms`.
  bool Flush(int timeout_ms);
  std::string FilePath() const;

  // A new file is started once the current one passes `bytes` (0: never).
  void SetSizeLimit(uint64_t bytes) { size_limit_.store(bytes); }
  void SetEcho(bool on) { echo_.store(on); }

  void OpenOperatorLog() { operator_log_open_.store(true); }
  std::vector<std::string> OperatorLogLines();
  void ResetOperatorLog();

 private:
  struct Record;
  struct Completion;
  class Batch;

  void Push(Record* r);
  void Run();
  void Write(Record* list);
  bool AdmitRejectedDump(int64_t now_ms);
  void Rotate(Batch& batch);

  std::atomic<Record*> head_{nullptr};
  std::atomic<bool> idle_{false};  // the writer sleeps (or is about to) on it
  std::atomic<int64_t> queued_bytes_{0};
  std::atomic<uint64_t> dropped_lines_{0};
  std::atomic<uint64_t> size_limit_{0};
  std::atomic<bool> echo_{false};
  std::atomic<bool> operator_log_open_{false};

  mutable Mutex path_mu_;
  std::string path_ GUARDED_BY(path_mu_);
  Mutex lines_mu_;
  std::deque<std::string> operator_lines_ GUARDED_BY(lines_mu_);

  // The writer thread's own.
  struct Limiter {
    double tokens = kRejectedBurst;
    int64_t last_ms = 0;
    uint64_t suppressed = 0;
    int64_t last_summary_ms = 0;
  } limiter_;
  std::unique_ptr<class MessageFile> file_;

  std::thread thread_;
};

}  // namespace vonel
