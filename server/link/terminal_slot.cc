/*
 * Keeps one lazily created, process-wide connection table: the slot array with its spare at index
 * size, the size and limit, the listener record and the connected count. AllocateSlot,
 * ReleaseAllocation and RecountConnected work under count_mu, so the count and the slots'
 * allocated flags change together. Each TerminalChannel queues frames under its own lock, and each
 * slot's texts are cut to their maximum lengths and read or written only under its text lock.
 */
#include "server/link/terminal_slot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/clock.h"
#include "server/log/operator_log.h"

namespace vonel {

namespace {

// connected is changed only under count_mu; slots, size and limit are set by
// CreateConnectionTable.
struct Table {
  std::unique_ptr<TerminalSlot[]> slots;
  int size = 0;
  int limit = 0;
  ListenerRecord listener;
  Mutex count_mu;
  int connected GUARDED_BY(count_mu) = 0;
};

Table& T() {
  static Table* table = new Table;  // lives until the process ends, like the threads
  return *table;
}

std::string Cut(const std::string& text, size_t size) { return text.substr(0, size); }

}  // namespace

bool TerminalChannel::Push(const uint8_t* data, size_t n) {
  // A longer frame is cut to kChannelSize bytes rather than refused; a refusal for a full queue
  // leaves the queued frames untouched.
  n = std::min(n, frame::kChannelSize);
  MutexLock lock(&mu_);
  if (frames_.size() >= kChannelQueueLimit) return false;
  frames_.emplace_back(data, data + n);
  return true;
}

bool TerminalChannel::Take(std::vector<uint8_t>* out) {
  MutexLock lock(&mu_);
  if (frames_.empty()) return false;
  *out = std::move(frames_.front());
  frames_.pop_front();
  return true;
}

size_t TerminalChannel::Pending() const {
  MutexLock lock(&mu_);
  return frames_.size();
}

size_t TerminalChannel::Drop() {
  MutexLock lock(&mu_);
  const size_t n = frames_.size();
  frames_.clear();
  return n;
}

std::string TerminalSlot::Registration() const {
  MutexLock lock(&text_mu_);
  return registration_;
}

void TerminalSlot::SetRegistration(const std::string& text) {
  MutexLock lock(&text_mu_);
  registration_ = Cut(text, frame::kRegistrationTextMax);
}

std::string TerminalSlot::EndIp() const {
  MutexLock lock(&text_mu_);
  return end_ip_;
}

std::string TerminalSlot::AddressKey() const {
  MutexLock lock(&text_mu_);
  return address_key_;
}

void TerminalSlot::SetAddress(const std::string& end_ip) {
  MutexLock lock(&text_mu_);
  end_ip_ = Cut(end_ip, frame::kEndIpLength);
  address_key_ = end_ip_;
}

void TerminalSlot::ClearAddressKey() {
  MutexLock lock(&text_mu_);
  address_key_.clear();
}

void TerminalSlot::ClearEndIp() {
  MutexLock lock(&text_mu_);
  end_ip_.clear();
}

int CreateConnectionTable(int limit, int table_size) {
  Table& t = T();
  int n = table_size;
  while (n > 0) {
    // Asks for n + 1 slots so the spare sits at index n; each failed attempt retries with one slot
    // fewer, e.g. table_size 12 tries 13 slots, then 12 (size 11). If every attempt fails, slots
    // ends empty and the size is 0.
    t.slots.reset(new (std::nothrow) TerminalSlot[static_cast<size_t>(n) + 1]);
    if (t.slots) break;
    --n;
  }
  t.size = n;
  t.limit = limit;
  return n;
}

int TableSize() { return T().size; }
int TerminalLimit() { return T().limit; }
TerminalSlot& Slot(int nt) { return T().slots[nt]; }
bool ValidSlot(int nt) { return nt >= 0 && nt < T().size; }
ListenerRecord& Listener() { return T().listener; }

int ConnectedCount() {
  MutexLock lock(&T().count_mu);
  return T().connected;
}

void SetConnectedCount(int count) {
  MutexLock lock(&T().count_mu);
  T().connected = count;
}

void ReleaseAllocation(int nt, bool thread_ran) {
  Table& t = T();
  MutexLock lock(&t.count_mu);
  // exchange reads and clears the flag in one step, so a second release of the same slot with
  // thread_ran false finds 0 and leaves the count alone.
  const bool was_allocated = t.slots[nt].allocated.exchange(0) != 0;
  if ((was_allocated || thread_ran) && t.connected > 0) --t.connected;
}

int RecountConnected() {
  Table& t = T();
  MutexLock lock(&t.count_mu);
  int count = 0;
  for (int nt = 0; nt < t.size; ++nt) {
    if (t.slots[nt].allocated.load() != 0) ++count;
  }
  t.connected = count;
  return count;
}

int32_t AllocateSlot() {
  Table& t = T();
  MutexLock lock(&t.count_mu);
  if (t.connected >= t.limit) {
    LogLevel(kLevelError, 191, "Atingiu qtde. maxima de nodars ");
    return -1;
  }
  // Scans only 0..size-1, so the spare is never handed out; the limit check runs first, so with
  // limit 2 a third call fails even while free slots remain.
  for (int nt = 0; nt < t.size; ++nt) {
    TerminalSlot& s = t.slots[nt];
    if (s.allocated.load() != 0 || s.thread_alive.load()) continue;
    s.allocated.store(1);
    s.allocation_ms = ProcessClock().NowMs();
    ++t.connected;
    return nt;
  }
  char text[64];
  snprintf(text, sizeof text, "TODOS %d INDICES ESTAO OCUPADOS", t.size);
  LogLevel(kLevelError, 191, text);
  return -1;
}

}  // namespace vonel
