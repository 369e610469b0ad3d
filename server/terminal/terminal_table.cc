/*
 * Builds one slot link, one database context and one Terminal per slot of the table, all sharing
 * the blocking state and the logon-attempt count. Install registers Start as the process's
 * terminal starter. Start runs a slot's terminal on a detached thread and counts it in running_.
 * Shutdown unregisters the starter, posts quit to every slot's queue and waits for the count to
 * reach zero.
 */
#include "server/terminal/terminal_table.h"

#include <system_error>
#include <thread>

#include "server/link/terminal_link.h"
#include "server/link/terminal_slot.h"
#include "server/log/guard.h"

namespace vonel {

TerminalTable::TerminalTable(const TerminalTableSettings& settings, ContextPool& pool)
    : blocking_(settings.bloqst_mode) {
  for (int nt = 0; nt < settings.slots; ++nt) {
    links_.push_back(std::make_unique<SlotLink>(nt));
    dbs_.push_back(std::make_unique<CatalogueDb>(nt, pool));
    TerminalServices services;
    services.link = links_.back().get();
    services.db = dbs_.back().get();
    services.log = &ProcessLog();
    services.blocking = &blocking_;
    services.logon_attempts = &logon_attempts_;
    services.alive = settings.alive;
    services.settings = settings.terminal;
    terminals_.push_back(std::make_unique<Terminal>(nt, services));
  }
}

// Unregisters the starter, whose lambda captures this table, so it no longer reaches the table.
TerminalTable::~TerminalTable() { SetTerminalStarter(nullptr); }

void TerminalTable::Install() {
  SetTerminalStarter(
      [this](int nt, std::shared_ptr<MessageQueue> queue) { return Start(nt, std::move(queue)); });
}

bool TerminalTable::Start(int nt, std::shared_ptr<MessageQueue> queue) {
  if (nt < 0 || static_cast<size_t>(nt) >= terminals_.size()) return false;
  links_[static_cast<size_t>(nt)]->BindThread(Slot(nt).thread_id.load(), queue);
  // Counted before the thread exists, so Shutdown cannot see zero while a start is under way; the
  // catch undoes it when the thread cannot be created.
  running_.fetch_add(1);
  try {
    std::thread thread([this, nt, queue] {
      RunGuarded("ConexaoNodar", [&] { terminal(nt).Run(queue); });
      // Last: the slot may now be handed to a new connection.
      TerminalThreadEnded(nt);
      running_.fetch_sub(1);
    });
    Slot(nt).thread_handle = static_cast<long>(thread.native_handle());
    thread.detach();
  } catch (const std::system_error&) {
    running_.fetch_sub(1);
    return false;
  }
  return true;
}

bool TerminalTable::Shutdown(std::chrono::milliseconds wait) {
  SetTerminalStarter(nullptr);
  for (int nt = 0; nt < TableSize(); ++nt) {
    if (auto& q = Slot(nt).thread_queue) q->PostQuit();
  }
  const auto until = std::chrono::steady_clock::now() + wait;
  // Polls every 5 ms; false means threads still ran when `wait` ran out.
  while (running_.load() > 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return running_.load() == 0;
}

}  // namespace vonel
