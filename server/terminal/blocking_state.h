// The blocking-list mode (BLOQST) and the two blocking descriptions, shared by every
// terminal: "SAD" and "TIPO", each three characters (two digits: the 1-based position of
// the field in the matrícula; one digit: its length). A terminal thread reads both when it
// attaches; when either cannot be read the mode is switched off for the whole process.
// Any thread.
#pragma once

#include <atomic>
#include <string>

#include "platform/mutex.h"
#include "server/log/operator_log.h"
#include "server/terminal/terminal_db.h"

namespace vonel {

struct BlockingDescriptions {
  std::string sad;
  std::string tipo;
};

class BlockingState {
 public:
  explicit BlockingState(int mode = 0) : mode_(mode) {}

  bool on() const { return mode_.load() != 0; }
  int mode() const { return mode_.load(); }
  void SwitchOff() { mode_.store(0); }
  BlockingDescriptions descriptions() const;

  // Reads both descriptions with `db`; switches the mode off when either read returns
  // less than 1.
  void Load(TerminalDb& db, LogSink& log);

 private:
  std::atomic<int> mode_;
  mutable Mutex mu_;
  BlockingDescriptions descriptions_ GUARDED_BY(mu_);
};

}  // namespace vonel
