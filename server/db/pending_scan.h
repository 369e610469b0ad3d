// The pending-work scanner: one scan reads, for each kind of work queued in the
// database, the sorted addresses of the terminals that have some, and keeps the five
// lists in memory for the command issuer.
//
//   list 0  command records          cp_nb
//   list 1  on-line list changes     pend_on002on
//   list 2  off-line list changes    pend_on002off
//   list 3  cleanup lists            pend_on002lpz
//   list 4  fingerprint loads        dig002
//
// Each list holds a terminal's address once, however many items the terminal has (the
// cursors give one row per item, sorted). The lists exist twice (set A and set B). The *indicator*
// names the set that holds the latest complete scan: 0 none yet, 2 set A, 1 set B. A scan fills the
// other set and then writes the indicator once; a failed scan publishes nothing. Readers take the
// indicator once per lookup and read only that set, without locks.
//
// Threads: the scan runs on the commands timer's thread, on PendingContext; lookups
// run on terminal threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/db/context_pool.h"

namespace vonel {

inline constexpr size_t kPendingLists = 5;
inline constexpr size_t kPendingEntries = 1400;
inline constexpr size_t kPendingEntrySize = 16;  // 15-character end_ip and a zero byte
inline constexpr int kPendingStallLimit = 5;

class PendingWork {
 public:
  PendingWork();
  PendingWork(const PendingWork&) = delete;
  PendingWork& operator=(const PendingWork&) = delete;

  // The start-up values: indicator 0, scan done 1.
  void Reset();

  uint8_t indicator() const { return indicator_.load(std::memory_order_acquire); }
  uint8_t scan_done() const { return scan_done_.load(std::memory_order_acquire); }

  // One tick of the commands timer. `stall` is the timer's stall counter (0..5).
  void Tick(ContextPool& pool, int* stall);
  // The scan driver: checks (and reopens) PendingContext, clears the set to fill, scans.
  void lecpnbpend(ContextPool& pool);
  // The scan on `session`: fills the set the indicator does not name and publishes it.
  void olha_cpnb_pend(DbSession& session);

  // Readers. The membership mask of a terminal: bit k set when list k of the published
  // set holds its address; list 4 is searched only when `cargadig` is not 0. 0 while
  // nothing is published.
  uint8_t Mask(std::string_view end_ip, int32_t cargadig) const;
  // Whether list `list` of set `indicator` (2 A, 1 B) holds the address.
  bool Contains(uint8_t indicator, size_t list, std::string_view end_ip) const;
  // The entries of a list, for inspection.
  int32_t Count(uint8_t indicator, size_t list) const;
  std::string Entry(uint8_t indicator, size_t list, size_t i) const;

 private:
  struct List {
    char entries[kPendingEntries][kPendingEntrySize];
    std::atomic<int32_t> count{0};
  };
  struct Set {
    List lists[kPendingLists];
  };
  // The set an indicator names (nullptr for 0), and the set the next scan fills.
  const Set* Published(uint8_t indicator) const;
  size_t TargetIndex() const { return indicator() == 2 ? 1 : 0; }

  Set sets_[2];  // [0] set A, [1] set B
  std::atomic<uint8_t> indicator_{0};
  std::atomic<uint8_t> scan_done_{1};
};

// The process-wide lists, and the entry points the timer and the issuer use (on Pool()).
PendingWork& Pending();
void lecpnbpend();
void olha_cpnb_pend();
void PendingScanTick(int* stall_counter);
uint8_t PendingMask(std::string_view end_ip, int32_t cargadig);

// The cursor texts, in list order, sent as they stand.
extern const char* const kPendingCursors[kPendingLists];

}  // namespace vonel
