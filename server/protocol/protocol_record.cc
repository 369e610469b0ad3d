/*
 * Holds one ProtocolRecord per terminal slot in a process-wide array, reached by the index nt. The
 * table is created once with the connection table and replaced only if it is created again.
 * ResetProtocolState puts a slot's four machines at their rest states, stopped, clears the
 * continuations, flags, counters and session, and frees the command slot.
 */
#include "server/protocol/protocol_record.h"

#include <cstring>

#include "server/protocol/action_machine.h"
#include "server/protocol/command_machine.h"
#include "server/protocol/issuing_machine.h"

namespace vonel {

namespace {

// Never freed: terminal threads use their records until the process ends.
ProtocolRecord* table = nullptr;
int table_size = 0;

}  // namespace

void CreateProtocolTable(int count) {
  delete[] table;  // a table made again (tests) replaces the one before
  table = new ProtocolRecord[static_cast<size_t>(count)];
  table_size = count;
}

int ProtocolTableSize() { return table_size; }

// No bounds check: the table must exist and nt must lie in 0..table_size-1.
ProtocolRecord& Protocol(int nt) { return table[nt]; }

void ResetProtocolState(int nt) {
  ProtocolRecord& p = Protocol(nt);
  // Each machine gets its rest routine but a cleared flag, so the thread does not run it until the
  // machine is started again.
  p.action.state = EstRepouso;
  p.action.Stop();
  p.command.state = EstRepousoComando;
  p.command.Stop();
  p.bookkeeping.state = AtRepouso;
  p.bookkeeping.Stop();
  p.issuing.state = RecebeComando;
  p.issuing.Stop();
  p.prox_est = nullptr;
  p.command_next = nullptr;
  p.notice_next = nullptr;
  p.on_found = nullptr;
  p.on_not_found = nullptr;
  p.on_failure = nullptr;
  p.command_notice_next = nullptr;
  p.consultation_active = false;
  p.transfer_busy = false;
  p.deferred_action = false;
  p.continuation_pending = false;
  p.session_id = 0;
  p.event_code.store(0);
  p.command_slot.store(kCommandSlotFree);
  p.command_origin = kOriginNone;
  p.previous_origin = kOriginNone;
  p.bookkeeping_retry = 0;
  p.last_error = 0;
  p.init_pending = false;
  p.ending = false;
  // Only the two retry counters of the TransactionRecord are reset; its other fields keep their
  // values.
  p.tr.retry1 = 0;
  p.tr.retry2 = 0;
}

}  // namespace vonel
