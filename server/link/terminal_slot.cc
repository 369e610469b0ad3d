#include "server/link/terminal_slot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/clock.h"
#include "server/startup/operator_log.h"

namespace vonel {

std::atomic<int32_t> LogonAttempts{0};

namespace {

struct Table {
  std::unique_ptr<TerminalSlot[]> slots;
  int size = 0;
  int limit = 0;
  ListenerRecord listener;
  std::mutex count_mu;
  int connected = 0;  // guarded by count_mu
};

Table& T() {
  static Table* table = new Table;  // lives until the process ends, like the threads
  return *table;
}

void CopyText(char* to, size_t size, const std::string& from) {
  size_t n = std::min(size - 1, from.size());
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

}  // namespace

void TerminalChannel::SetOutgoing(const uint8_t* data, int32_t n) {
  n = std::clamp<int32_t>(n, 0, frame::kChannelSize);
  if (n > 0) std::memcpy(tx_, data, static_cast<size_t>(n));
  tx_length_.store(n);
}

void TerminalChannel::PutIncoming(const uint8_t* data, int32_t n) {
  n = std::clamp<int32_t>(n, 0, frame::kChannelSize);
  std::lock_guard<std::mutex> lock(rx_mu_);
  if (n > 0) std::memcpy(rx_, data, static_cast<size_t>(n));
  rx_length_ = n;
}

int32_t TerminalChannel::TakeIncoming(uint8_t* out) {
  std::lock_guard<std::mutex> lock(rx_mu_);
  int32_t n = rx_length_;
  if (n > 0) std::memcpy(out, rx_, static_cast<size_t>(n));
  rx_length_ = 0;
  return n;
}

int32_t TerminalChannel::incoming_length() const {
  std::lock_guard<std::mutex> lock(rx_mu_);
  return rx_length_;
}

void TerminalChannel::ClearIncoming() {
  std::lock_guard<std::mutex> lock(rx_mu_);
  rx_length_ = 0;
}

void TerminalChannel::CopyIncomingFrom(const TerminalChannel& from) {
  uint8_t data[frame::kChannelSize];
  int32_t n;
  {
    std::lock_guard<std::mutex> lock(from.rx_mu_);
    n = from.rx_length_;
    if (n > 0) std::memcpy(data, from.rx_, static_cast<size_t>(n));
  }
  PutIncoming(data, n);
}

std::string TerminalSlot::Registration() const {
  std::lock_guard<std::mutex> lock(text_mu_);
  return registration_;
}

void TerminalSlot::SetRegistration(const std::string& text) {
  std::lock_guard<std::mutex> lock(text_mu_);
  CopyText(registration_, sizeof registration_, text);
}

std::string TerminalSlot::EndIp() const {
  std::lock_guard<std::mutex> lock(text_mu_);
  return end_ip_;
}

std::string TerminalSlot::AddressKey() const {
  std::lock_guard<std::mutex> lock(text_mu_);
  return address_key_;
}

void TerminalSlot::SetAddress(const std::string& end_ip) {
  std::lock_guard<std::mutex> lock(text_mu_);
  CopyText(end_ip_, sizeof end_ip_, end_ip);
  CopyText(address_key_, sizeof address_key_, end_ip);
}

void TerminalSlot::ClearAddressKey() {
  std::lock_guard<std::mutex> lock(text_mu_);
  address_key_[0] = '\0';
}

void TerminalSlot::ClearEndIp() {
  std::lock_guard<std::mutex> lock(text_mu_);
  end_ip_[0] = '\0';
}

int CreateConnectionTable(int limit, int table_size) {
  Table& t = T();
  int n = table_size;
  while (n > 0) {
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
  std::lock_guard<std::mutex> lock(T().count_mu);
  return T().connected;
}

void SetConnectedCount(int count) {
  std::lock_guard<std::mutex> lock(T().count_mu);
  T().connected = count;
}

void UncountConnected() {
  std::lock_guard<std::mutex> lock(T().count_mu);
  if (T().connected > 0) --T().connected;
}

int32_t AllocateSlot() {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.count_mu);
  if (t.connected >= t.limit) {
    LogLevel(kLevelError, 191, "Atingiu qtde. maxima de nodars ");
    return -1;
  }
  for (int nt = 0; nt < t.size; ++nt) {
    TerminalSlot& s = t.slots[nt];
    if (s.allocated.load() != 0 || s.thread_alive.load()) continue;
    s.allocated.store(1);
    s.allocation_time = ProcessClock().WallSeconds();
    ++t.connected;
    return nt;
  }
  char text[64];
  snprintf(text, sizeof text, "TODOS %d INDICES ESTAO OCUPADOS", t.size);
  LogLevel(kLevelError, 191, text);
  return -1;
}

}  // namespace vonel
