// The connection table: one TerminalSlot per slot index nt (0..N-1) and a spare record at
// N, which takes a connection that is refused for want of a slot. N is the table size
// (NNODARS + 10 * ceil(NNODARS / 50)); at most L = NNODARS terminals are connected at once.
//
// A slot has a socket part (the connection, its state 4 free / 5 connected, the
// registration text, the reassembly buffer of the frame reader, what a send could not yet
// put on the wire), a thread part (the terminal thread, its address end_ip, the stall
// watch of the process supervisor), the in-service flag and the three TerminalChannel
// records through which frames reach the terminal thread.
//
// Who touches what:
//   - the socket part and the thread part's bookkeeping belong to the main thread (accept,
//     read, send, close); fields that other threads read are atomic;
//   - the terminal thread takes the frames of its channels, sets its link flags and its
//     in-service flag;
//   - the process supervisor reads and writes the stall fields;
//   - the texts (registration, end_ip, address key) are guarded by the slot's text lock.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_queue.h"
#include "platform/mutex.h"
#include "server/link/frame.h"
#include "server/link/frame_format.h"

namespace vonel {

inline constexpr int32_t kSockFree = 4;
inline constexpr int32_t kSockConnected = 5;

// Frames kept for a terminal thread on one channel before more are refused: a terminal
// waits for its answers, so only a peer that floods the link ever meets it.
inline constexpr size_t kChannelQueueLimit = 64;

// One channel between the main thread and a terminal thread: the frames received for it,
// in arrival order, each taken once, and its link flag.
class TerminalChannel {
 public:
  // 1 while the terminal thread is attached to the database (the protocol engine tests
  // it before every step).
  std::atomic<uint8_t> link{0};

  // Main thread: queues a received frame (at most kChannelSize bytes). False when the
  // queue already holds kChannelQueueLimit frames.
  bool Push(const uint8_t* data, size_t n);
  // Terminal thread: the oldest frame; false when none waits.
  bool Take(std::vector<uint8_t>* out);
  size_t Pending() const;
  // Empties the queue; returns how many frames it held.
  size_t Drop();

 private:
  mutable Mutex mu_;
  std::deque<std::vector<uint8_t>> frames_ GUARDED_BY(mu_);
};

struct TerminalSlot {
  // ---- Socket part (main thread) --------------------------------------------------------
  int socket = -1;
  std::atomic<int32_t> state{kSockFree};
  sockaddr_in peer{};
  int32_t socket_type = 0;
  int32_t protocol = 0;
  int32_t listener = 0;
  int32_t thread_index = -1;
  frame::FrameReader reader;  // a frame that has not arrived whole yet
  int rejected_in_a_row = 0;  // malformed frames since the last good one
  // Counted among the connections of its peer address that have not registered yet.
  bool pre_registration = false;
  // Bytes of frames already handed over that the socket has not taken yet; written out
  // when it is writable again, so that no frame is ever left half-sent.
  std::vector<uint8_t> unsent;

  // ---- Thread part ------------------------------------------------------------------------
  std::atomic<int32_t> allocated{0};
  std::atomic<int32_t> socket_index{0};
  std::atomic<int32_t> thread_running{0};
  std::shared_ptr<MessageQueue> thread_queue;  // main thread only: where messages go
  std::atomic<uint32_t> thread_id{0};          // serial number of the terminal thread
  long thread_handle = 0;
  std::atomic<int32_t> stall_count{0};
  std::atomic<int32_t> stall_flag{0};
  int64_t allocation_ms = 0;  // monotonic time of the allocation (main thread)
  std::atomic<uint8_t> terminal_type{0};
  // True from the creation of a terminal thread until that thread has ended; a slot is
  // not handed out again before, so that two threads never share one slot's records.
  std::atomic<bool> thread_alive{false};

  std::atomic<uint8_t> in_service{0};
  std::atomic<uint8_t> sent{0};  // the main thread sent data of this slot

  TerminalChannel consulta;  // consultation channel: replies W, H, }
  TerminalChannel comando;   // command channel: command answers
  TerminalChannel acao;      // action staging channel: actions

  // Texts, read from any thread through these accessors.
  std::string Registration() const;
  void SetRegistration(const std::string& text);
  std::string EndIp() const;
  std::string AddressKey() const;
  // Sets both end_ip and the address key (empty clears them).
  void SetAddress(const std::string& end_ip);
  void ClearAddressKey();
  void ClearEndIp();

 private:
  mutable Mutex text_mu_;
  std::string registration_ GUARDED_BY(text_mu_);  // at most 31 characters
  std::string end_ip_ GUARDED_BY(text_mu_);        // at most 15
  std::string address_key_ GUARDED_BY(text_mu_);   // at most 15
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

// The number of terminals counted as connected (guarded by its lock): every slot taken by
// AllocateSlot is counted until ReleaseAllocation gives it back, so the count is the
// number of allocated slots.
int ConnectedCount();
void SetConnectedCount(int count);
// Under the lock: clears slot nt's allocation and takes it back from the count once (a
// slot whose thread ran counts even if its allocation was already cleared); never below 0.
void ReleaseAllocation(int nt, bool thread_ran);
// Under the lock: sets the count to the number of allocated slots and returns it. Taken
// in one piece with the allocations and releases, it cannot miss or count twice a
// terminal that comes or goes meanwhile.
int RecountConnected();

// Main thread. Under the connected-count lock: when the count has reached the limit, logs
// "Atingiu qtde. maxima de nodars " and returns -1; otherwise takes the first slot that is
// neither allocated nor still held by an ending thread, stamps it and counts it. When none
// is free logs "TODOS %d INDICES ESTAO OCUPADOS" and returns -1.
int32_t AllocateSlot();

}  // namespace vonel
