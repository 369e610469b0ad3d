// The connection table: one TerminalSlot per slot index nt (0..N-1) and a spare record at
// N, which takes a connection that is refused for want of a slot. N is the table size
// (NNODARS + 10 * ceil(NNODARS / 50)); at most L = NNODARS terminals are connected at once.
//
// A slot has a socket part (the connection, its state 4 free / 5 connected, the registration
// text, the reassembly buffer of the frame reader), a thread part (the terminal thread, its
// address end_ip, the stall watch of the process supervisor), the in-service flag and the
// three TerminalChannel records through which the main thread and the terminal thread
// exchange data.
//
// Who touches what: the socket part and the thread part's bookkeeping belong to the main
// thread (accept, read, close, send). The terminal thread reads its own slot and writes its
// channels' outgoing areas and its in-service flag. The process supervisor reads and writes
// the stall fields. Fields that cross threads are atomic or behind the slot's locks.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/message_queue.h"
#include "server/link/frame.h"
#include "server/link/frame_format.h"

namespace vonel {

inline constexpr int32_t kSockFree = 4;
inline constexpr int32_t kSockConnected = 5;

// One exchange record between the main thread and a terminal thread. The terminal thread
// fills the outgoing area and asks the main thread to send it; the main thread fills the
// incoming area and posts a message to the terminal thread. A later frame overwrites an
// incoming area that the terminal thread has not read yet.
class TerminalChannel {
 public:
  // Link flag: 1 while the terminal thread is attached to the database (the protocol
  // engine tests it before every step).
  std::atomic<uint8_t> link{0};

  // Terminal thread: stores data to send (at most kChannelSize bytes).
  void SetOutgoing(const uint8_t* data, int32_t n);
  int32_t outgoing_length() const { return tx_length_.load(); }
  // Main thread, while sending.
  const uint8_t* outgoing() const { return tx_; }
  void ClearOutgoing() { tx_length_.store(0); }

  // Main thread: stores received data (at most kChannelSize bytes).
  void PutIncoming(const uint8_t* data, int32_t n);
  // Terminal thread: copies the incoming data to `out` (kChannelSize bytes) and empties
  // the area; returns the length.
  int32_t TakeIncoming(uint8_t* out);
  int32_t incoming_length() const;
  void ClearIncoming();
  // Terminal thread: this channel's incoming area becomes a copy of `from`'s.
  void CopyIncomingFrom(const TerminalChannel& from);

 private:
  std::atomic<int32_t> tx_length_{0};
  uint8_t tx_[frame::kChannelSize] = {};
  mutable std::mutex rx_mu_;
  int32_t rx_length_ = 0;
  uint8_t rx_[frame::kChannelSize] = {};
};

struct TerminalSlot {
  // Socket part (main thread).
  int socket = -1;
  std::atomic<int32_t> state{kSockFree};
  sockaddr_in peer{};
  int32_t socket_type = 0;
  int32_t protocol = 0;
  int32_t listener = 0;
  int32_t thread_index = -1;
  frame::FrameReader reader;  // a frame that has not arrived whole yet
  int rejected_in_a_row = 0;  // frames dropped as malformed since the last good one

  // Thread part.
  std::atomic<int32_t> allocated{0};
  std::atomic<int32_t> socket_index{0};
  std::atomic<int32_t> thread_running{0};
  std::shared_ptr<MessageQueue> thread_queue;  // main thread only: where messages go
  uint32_t thread_id = 0;                      // serial number of the terminal thread
  long thread_handle = 0;
  std::atomic<int32_t> stall_count{0};
  std::atomic<int32_t> stall_flag{0};
  int64_t allocation_time = 0;  // wall-clock seconds
  std::atomic<uint8_t> terminal_type{0};
  std::atomic<int32_t> loop_flag{0};
  // True from the creation of a terminal thread until that thread has ended; a slot is
  // not handed out again before, so that two threads never share one slot's records.
  std::atomic<bool> thread_alive{false};

  std::atomic<uint8_t> in_service{0};
  std::atomic<uint8_t> sent{0};  // the main thread sent data of this slot

  TerminalChannel consulta;  // consultation channel
  TerminalChannel comando;   // command channel
  TerminalChannel acao;      // action staging buffer

  // Texts: the registration text, end_ip and the address key that finds double
  // connections. Read from any thread through these accessors.
  std::string Registration() const;
  void SetRegistration(const std::string& text);
  std::string EndIp() const;
  std::string AddressKey() const;
  // Sets both end_ip and the address key (empty clears them).
  void SetAddress(const std::string& end_ip);
  void ClearAddressKey();
  void ClearEndIp();

  // Terminal thread: its own queue (for its timers and messages to itself) and its copy
  // of end_ip.
  std::shared_ptr<MessageQueue> own_queue;
  char text_copy[31] = {};

 private:
  mutable std::mutex text_mu_;
  char registration_[frame::kRegistrationTextMax + 1] = {};
  char end_ip_[frame::kEndIpLength + 1] = {};
  char address_key_[frame::kEndIpLength + 1] = {};
};

// The listening socket's record.
struct ListenerRecord {
  int socket = -1;
  std::atomic<int32_t> state{1};  // 1 listening, 3 accepting, 2 after an accept
  sockaddr_in local{};
  int32_t socket_type = 0;
  int32_t protocol = 0;
  std::atomic<int32_t> connection_count{0};  // registered terminals; never below 0
  std::string display_name = "TCP/IP";
};

// Creates the table for up to `limit` terminals in `table_size` slots (and the spare),
// lowering the size while memory is short. Returns the final size, 0 when none fits.
int CreateConnectionTable(int limit, int table_size);
int TableSize();
int TerminalLimit();
// nt in 0..N (N is the spare).
TerminalSlot& Slot(int nt);
bool ValidSlot(int nt);
ListenerRecord& Listener();

// The number of terminals counted as connected (guarded by its lock).
int ConnectedCount();
void SetConnectedCount(int count);
// Subtracts 1, never below 0.
void UncountConnected();

// Main thread. Under the connected-count lock: when the count has reached the limit, logs
// "Atingiu qtde. maxima de nodars " and returns -1; otherwise takes the first slot that is
// neither allocated nor still held by an ending thread, stamps it and counts it. When none
// is free logs "TODOS %d INDICES ESTAO OCUPADOS" and returns -1.
int32_t AllocateSlot();

// The counter of terminal threads refused while the database was failing (TENT_CONEX).
extern std::atomic<int32_t> LogonAttempts;

}  // namespace vonel
