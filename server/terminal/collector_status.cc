/*
 * Marks each terminal whose thread runs, and then the server itself, as on line in the database
 * with the database's own date and time. The one-argument pass collects the addresses with
 * TerminalsInUse and hands them to the two-argument pass, which makes sure its session is open,
 * reads the time once and stores one record per collector through Store, stopping at the first
 * failed write.
 */
#include "server/terminal/collector_status.h"

#include "server/access/event_records.h"
#include "server/db/context_pool.h"
#include "server/db/event_ops.h"
#include "server/db/terminal_ops.h"
#include "server/link/terminal_slot.h"
#include "server/log/operator_log.h"
#include "server/protocol/field_text.h"

namespace vonel {

namespace {

constexpr int kStatusContext = 0;

bool Store(std::string_view address, std::string_view ipsca, char kind, std::string_view datetime) {
  const std::string record = BuildCollectorRecord(address, ipsca, kind, datetime);
  // The kind goes in as a one-character string; any nonzero result counts as failure.
  if (sqlsit_coletor(std::string(1, kind), record) == 0) return true;
  LogDbError("erro em Status Coletor");
  return false;
}

}  // namespace

int32_t CollectorStatusPass(std::string_view ipsca, const std::vector<std::string>& terminals) {
  ContextPool& pool = Pool();
  // A zero check result means the session needs reopening; only a failed reopen aborts the pass.
  if (pool.CheckSession(FixedContext::kStatus) == 0 &&
      pool.OpenSession(Account::kSecond, kStatusContext) < 0) {
    LogDbError("erro em Status Coletor");
    return -1;
  }
  uint8_t bcd[7];
  if (get_dh_on(FixedContext::kStatus, bcd) != 0) {
    LogDbError("erro em Status Coletor");
    return -1;
  }
  // Only the first 6 of the 7 bytes are turned into hex, which gives a 12-character date and time.
  const std::string datetime = BytesToHex(bcd, 6);
  for (const std::string& address : terminals) {
    if (!Store(address, ipsca, kCollectorTerminal, datetime)) return -1;
  }
  // The server's record, keyed by IPSCA, is written only after every terminal record succeeded.
  return Store(ipsca, ipsca, kCollectorServer, datetime) ? 0 : -1;
}

int32_t CollectorStatusPass(std::string_view ipsca) {
  return CollectorStatusPass(ipsca, TerminalsInUse());
}

std::vector<std::string> TerminalsInUse() {
  std::vector<std::string> out;
  for (int nt = 0; nt < TableSize(); ++nt) {
    TerminalSlot& slot = Slot(nt);
    // Slots whose thread is stopped are skipped, as are running slots with an empty end address.
    if (slot.thread_running.load() == 0) continue;
    std::string end_ip = slot.EndIp();
    if (!end_ip.empty()) out.push_back(std::move(end_ip));
  }
  return out;
}

}  // namespace vonel
