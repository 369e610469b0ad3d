/*
 * Keeps, for five kinds of queued work, the addresses of the terminals that have some, in two sets
 * so that a scan can fill one while readers use the other. Tick starts a scan when scan_done is 1
 * and otherwise counts stalled ticks. lecpnbpend reopens the pending fixed session, and
 * olha_cpnb_pend runs the five cursors in order, keeps each address once and caps each list at
 * kPendingEntries. It then publishes the set by storing the indicator. Readers take the indicator
 * once and read that set without locks.
 */
#include "server/db/pending_scan.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "server/log/operator_log.h"

namespace vonel {

// Each cursor orders by end_ip because the dedup in olha_cpnb_pend compares only with the previous
// row, and Contains does a binary search over the stored order.
const char* const kPendingCursors[kPendingLists] = {
    // One text, cut in two for the width of the line.
    ("select end_ip  from cp_nb where ((st='1' and BLUEB='00') and NODAR='00') order by end_ip"
     "            "),
    "select end_ip  from pend_on002on where status='1' order by end_ip            ",
    "select end_ip  from pend_on002off where status_off='1' order by end_ip            ",
    "select end_ip  from pend_on002lpz where status_lpz='1' order by end_ip            ",
    "select end_ip  from dig002 where status='1' order by end_ip            ",
};

namespace {

constexpr const char* kStatementNames[kPendingLists] = {
    "pend_cp_nb", "pend_on002on", "pend_on002off", "pend_on002lpz", "pend_dig002"};

// The lookup key: the address as a 16-byte entry (cut to 15 characters, zero-padded).
void MakeEntry(std::string_view text, char entry[kPendingEntrySize]) {
  std::memset(entry, 0, kPendingEntrySize);
  std::memcpy(entry, text.data(), std::min(text.size(), kPendingEntrySize - 1));
}

}  // namespace

PendingWork::PendingWork() { Reset(); }

void PendingWork::Reset() {
  for (Set& set : sets_) {
    for (List& list : set.lists) list.count.store(0, std::memory_order_relaxed);
  }
  indicator_.store(0, std::memory_order_release);
  scan_done_.store(1, std::memory_order_release);
}

// scan_done 0 means the last scan did not complete, and stall counts those ticks. From 0, ticks
// raise it to 5. The next tick logs, clears it and sets scan_done, and the tick after that scans
// again.
void PendingWork::Tick(ContextPool& pool, int* stall) {
  if (scan_done() == 1) {
    *stall = 0;
    // Cleared before scanning, so a scan that returns early on a failed open or a failed cursor
    // leaves it 0 and the stall count starts.
    scan_done_.store(0, std::memory_order_release);
    lecpnbpend(pool);
  } else if (*stall >= kPendingStallLimit) {
    LogDbError("Parou Gerenciador Comandos");
    *stall = 0;
    scan_done_.store(1, std::memory_order_release);
  } else {
    ++*stall;
  }
}

void PendingWork::lecpnbpend(ContextPool& pool) {
  // A session for which CheckSession does not return 1 is reopened on the second account. If that
  // fails, the scan ends here with scan_done still 0.
  if (pool.CheckSession(FixedContext::kPending) != 1) {
    if (pool.OpenSession(Account::kSecond, static_cast<int>(FixedContext::kPending)) < 0) {
      LogEvent(kLevelInfo, kEventDbError, "USUARIO CAUSU DESCONECTADO");
      return;
    }
    LogEvent(kLevelInfo, kEventDbError, "USUARIO CAUSU VOLTOU CONEXAO");
    LogDbError(" ********* USUARIO PRINCIPAL VOLTOU PARA CONEXAO ************* ");
  }
  // Readers holding an old indicator may still look at this set: with the counts at 0
  // they see fewer entries, never a half-written one past the count.
  for (List& list : sets_[TargetIndex()].lists) list.count.store(0, std::memory_order_release);
  olha_cpnb_pend(pool.fixed_session(FixedContext::kPending));
}

void PendingWork::olha_cpnb_pend(DbSession& session) {
  // Taken once, so all five lists go to the same set even though the indicator is not written
  // until the end.
  const size_t target = TargetIndex();
  Set& set = sets_[target];
  for (size_t k = 0; k < kPendingLists; ++k) {
    DbRows rows;
    DbStatus st = session.ExecPrepared(kStatementNames[k], kPendingCursors[k], {}, &rows);
    if (!st.ok()) {
      LogDbError(">>> ERRO em olha_cpnb_pend");
      LogDbError("%s", st.message.c_str());
      // Nothing is published: the lists already filled stay in the unpublished set, and scan_done
      // stays 0 for Tick's stall count.
      return;
    }
    List& list = set.lists[k];
    size_t n = 0;
    size_t addresses = 0;  // distinct addresses read
    char last[kPendingEntrySize] = {};
    for (const auto& row : rows.rows) {
      if (row.empty() || !row[0]) {
        LogLine("olha_cpnb_pend: end_ip nulo na lista %d ignorado", static_cast<int>(k));
        continue;
      }
      char entry[kPendingEntrySize];
      MakeEntry(*row[0], entry);
      // The rows come sorted, one per item: a terminal with a backlog gives its address
      // many times in a row. It is kept once, so that it cannot push the others out.
      if (addresses > 0 && strncasecmp(entry, last, kPendingEntrySize) == 0) continue;
      std::memcpy(last, entry, kPendingEntrySize);
      ++addresses;
      // Distinct addresses past kPendingEntries are counted but not stored: 1500 of them give n =
      // 1400 and the log line below.
      if (n < kPendingEntries) std::memcpy(list.entries[n++], entry, kPendingEntrySize);
    }
    if (addresses > kPendingEntries) {
      LogLine("olha_cpnb_pend: lista %d com %d enderecos, mantidos os primeiros %d",
              static_cast<int>(k), static_cast<int>(addresses), static_cast<int>(kPendingEntries));
    }
    // A release store, so a reader that acquires this count also sees the entries written before
    // it.
    list.count.store(static_cast<int32_t>(n), std::memory_order_release);
  }
  // One store publishes all five lists: set A (index 0) is named 2 and set B is named 1.
  indicator_.store(target == 0 ? 2 : 1, std::memory_order_release);
  scan_done_.store(1, std::memory_order_release);
}

const PendingWork::Set* PendingWork::Published(uint8_t indicator) const {
  if (indicator == 2) return &sets_[0];
  if (indicator == 1) return &sets_[1];
  return nullptr;
}

bool PendingWork::Contains(uint8_t indicator, size_t list, std::string_view end_ip) const {
  const Set* set = Published(indicator);
  if (set == nullptr || list >= kPendingLists) return false;
  const List& l = set->lists[list];
  char key[kPendingEntrySize];
  MakeEntry(end_ip, key);
  // hi starts at count - 1, so an empty list (count 0) skips the loop and returns false.
  int32_t lo = 0, hi = l.count.load(std::memory_order_acquire) - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    int c = strncasecmp(key, l.entries[mid], kPendingEntrySize);
    if (c == 0) return true;
    if (c < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return false;
}

uint8_t PendingWork::Mask(std::string_view end_ip, int32_t cargadig) const {
  // The indicator is loaded once so that every bit of the mask comes from the same set.
  uint8_t ind = indicator();
  if (ind == 0) return 0;
  uint8_t mask = 0;
  // cargadig 0 leaves out the last list. An address in lists 0, 2, 3 and 4 gives 0x1D, or 0x0D
  // with cargadig 0.
  size_t lists = cargadig != 0 ? kPendingLists : kPendingLists - 1;
  for (size_t k = 0; k < lists; ++k) {
    if (Contains(ind, k, end_ip)) mask |= static_cast<uint8_t>(1u << k);
  }
  return mask;
}

int32_t PendingWork::Count(uint8_t indicator, size_t list) const {
  const Set* set = Published(indicator);
  if (set == nullptr || list >= kPendingLists) return 0;
  return set->lists[list].count.load(std::memory_order_acquire);
}

std::string PendingWork::Entry(uint8_t indicator, size_t list, size_t i) const {
  const Set* set = Published(indicator);
  if (set == nullptr || list >= kPendingLists || i >= kPendingEntries) return std::string();
  return std::string(set->lists[list].entries[i]);
}

PendingWork& Pending() {
  static PendingWork* work = new PendingWork;  // read by terminal threads until exit
  return *work;
}

void lecpnbpend() { Pending().lecpnbpend(Pool()); }
void olha_cpnb_pend() { Pending().olha_cpnb_pend(Pool().fixed_session(FixedContext::kPending)); }
void PendingScanTick(int* stall_counter) { Pending().Tick(Pool(), stall_counter); }
uint8_t PendingMask(std::string_view end_ip, int32_t cargadig) {
  return Pending().Mask(end_ip, cargadig);
}

}  // namespace vonel
