// The per-terminal protocol record: the terminal's four state machines, their
// continuations and flags, the command request and the TransactionRecord. One record per
// slot of the connection table, indexed by nt.
//
// A machine is its current state routine and a running flag. A state routine takes nt,
// does one step and sets the next state (and the running flags) itself; the terminal
// thread calls the current state while the flag is set. Adding a machine's states is
// writing routines of this shape; entering a machine is setting its state and flag.
//
// The record belongs to the terminal's own thread. Exceptions, all atomic: the running
// flags and the command slot (the process supervisor stops a stalled terminal's machines)
// and the event code (read by the terminal event writers on any thread).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "server/access/access_record.h"
#include "server/protocol/transaction_record.h"

namespace vonel {

using StateRoutine = void (*)(int nt);

struct Machine {
  StateRoutine state = nullptr;
  std::atomic<bool> running{false};

  // Sets the state and the running flag.
  void Start(StateRoutine s) {
    state = s;
    running.store(true);
  }
  void Stop() { running.store(false); }
  bool Running() const { return running.load(); }
};

// Command slot: free, or a command handed over by the issuing machine is in progress.
inline constexpr uint8_t kCommandSlotFree = '9';
inline constexpr uint8_t kCommandSlotBusy = 0xFF;

// PendingCommand: status character, command number (2 digits), list selector, parameter
// text (15 characters, blank-padded).
inline constexpr int kPendingCommandSize = 19;

// Command origins.
enum CommandOrigin : uint8_t {
  kOriginNone = 0,
  kOriginDateTime = 1,
  kOriginDatabase = 2,
  kOriginPendingOnline = 3,
  kOriginPendingOffline = 4,
  kOriginCleanup = 5,
  kOriginTemplates = 6,
};

struct ProtocolRecord {
  Machine action;
  Machine command;
  Machine bookkeeping;
  Machine issuing;

  // Continuations: where the action machine goes after a transmission or reception
  // (ProxEst), where the command machine goes after its transmission or answer, and where
  // each machine goes once its notice has been written.
  StateRoutine prox_est = nullptr;
  StateRoutine command_next = nullptr;
  StateRoutine notice_next = nullptr;
  StateRoutine command_notice_next = nullptr;
  // Continuations of the person consultation: where the access decision goes when the
  // person is found, is not registered, or the consultation keeps failing. The action
  // dispatcher sets them before the first step runs.
  StateRoutine on_found = nullptr;
  StateRoutine on_not_found = nullptr;
  StateRoutine on_failure = nullptr;
  // The notices' date and time, DDMMYYhhmmss.
  char notice_datetime[13] = {};
  char command_notice_datetime[13] = {};

  bool consultation_active = false;   // an action is handled; the command machine waits
  bool transfer_busy = false;         // a command occupies the link; actions wait
  bool deferred_action = false;       // an action arrived while the link was busy
  bool continuation_pending = false;  // the command machine was held back

  int32_t session_id = 0;  // from AttachTerminal; 0 when not attached
  std::atomic<uint8_t> event_code{0};

  std::atomic<uint8_t> command_slot{kCommandSlotFree};
  uint8_t command_origin = kOriginNone;
  uint8_t previous_origin = kOriginNone;
  uint8_t bookkeeping_retry = 0;
  int32_t last_error = 0;
  std::array<char, kPendingCommandSize> pending{};

  // Set when the initialisation is sent, cleared when the terminal has answered it.
  bool init_pending = false;
  // Set by a warm start: the thread has closed its connection and ends.
  bool ending = false;

  TransactionRecord tr;
  // The person's records as the consultation returned them (then updated in place).
  AccessRecord access;
  Regisnovo regisnovo;
  RegisHA regisha;
};

// Creates the records of slots 0..count-1 (at start-up, with the connection table).
void CreateProtocolTable(int count);
int ProtocolTableSize();
ProtocolRecord& Protocol(int nt);

// The thread start's reset: every machine at rest and stopped, all flags and counters
// cleared, session identifier 0, command slot free.
void ResetProtocolState(int nt);

}  // namespace vonel
