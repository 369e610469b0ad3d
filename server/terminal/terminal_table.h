// The terminals of the connection table: one Terminal per slot with its link (the slot)
// and its database (the catalogue on the terminal's home context), created at start-up.
// Installed into the link as the starter of terminal threads: when a terminal registers
// in slot nt, its Terminal runs ConexaoNodar on a new thread.
//
// The table lives until the server ends; Shutdown() tells the running terminal threads to
// end and waits for them, so that nothing of a terminal runs once the table is gone.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "server/db/context_pool.h"
#include "server/log/operator_log.h"
#include "server/terminal/blocking_state.h"
#include "server/terminal/catalogue_db.h"
#include "server/terminal/slot_link.h"
#include "server/terminal/terminal.h"

namespace vonel {

struct TerminalTableSettings {
  int slots = 0;  // the connection table's size N
  int bloqst_mode = 0;
  TerminalSettings terminal;
  // The issuing machine's sign of life, posted to the process supervisor.
  std::function<void(int nt)> alive;
};

class TerminalTable {
 public:
  TerminalTable(const TerminalTableSettings& settings, ContextPool& pool);
  ~TerminalTable();
  TerminalTable(const TerminalTable&) = delete;
  TerminalTable& operator=(const TerminalTable&) = delete;

  // Installs this table as the link's terminal starter.
  void Install();

  Terminal& terminal(int nt) { return *terminals_.at(static_cast<size_t>(nt)); }
  BlockingState& blocking() { return blocking_; }
  // TENT_CONEX: terminal threads refused while the database failed.
  std::atomic<int32_t>& logon_attempts() { return logon_attempts_; }

  // Main thread, once the main loop has ended: tells every terminal thread to end and
  // waits for them up to `wait`. True when all have ended.
  bool Shutdown(std::chrono::milliseconds wait);

 private:
  bool Start(int nt, std::shared_ptr<MessageQueue> queue);

  BlockingState blocking_;
  std::atomic<int32_t> logon_attempts_{0};
  std::atomic<int> running_{0};
  std::vector<std::unique_ptr<SlotLink>> links_;
  std::vector<std::unique_ptr<CatalogueDb>> dbs_;
  std::vector<std::unique_ptr<Terminal>> terminals_;
};

}  // namespace vonel
