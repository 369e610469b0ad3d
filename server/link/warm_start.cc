/*
 * Ends a terminal thread from inside a machine: reports the event and a warm-start line with the
 * slot's text copy and its event code, asks for the connection to be closed, releases the thread's
 * flags, stops its tick, detaches from the database, clears the session id and last sets ending
 * and stops all four machines.
 */
#include "server/link/warm_start.h"

#include "server/db/context_pool.h"
#include "server/link/protocol_timers.h"
#include "server/link/send_requests.h"
#include "server/link/terminal_slot.h"
#include "server/link/terminal_thread.h"
#include "server/protocol/protocol_record.h"
#include "server/startup/operator_log.h"

namespace vonel {

namespace {

// The thread ends: no machine runs again and the message loop stops.
void EndThread(int nt) {
  ProtocolRecord& p = Protocol(nt);
  p.ending = true;
  p.action.Stop();
  p.command.Stop();
  p.bookkeeping.Stop();
  p.issuing.Stop();
}

void LogWarmStart(int nt) {
  // %X prints the code in hex, e.g. event 171 as ABh.
  LogLine("Ocorreu warm start no nodar %.15s cod warm=%Xh ", Slot(nt).text_copy,
          static_cast<unsigned>(Protocol(nt).event_code.load()));
}

}  // namespace

void WarmStart(int nt) {
  ProtocolRecord& p = Protocol(nt);
  LogTerminalEvent(nt, kLevelError);
  LogWarmStart(nt);
  RequestEncerra(nt);
  ReleaseThreadResources(nt);
  StopTick(nt);
  LogLine("Estou aqui em warm_start !!!!!!!!!!");
  Pool().DetachTerminal(nt);
  p.session_id = 0;
  EndThread(nt);
}

void WarmStartValue(int nt, long number) {
  ProtocolRecord& p = Protocol(nt);
  p.session_id = 0;
  RequestEncerra(nt);
  LogTerminalEventValue(nt, kLevelError, number);
  LogWarmStart(nt);
  ReleaseThreadResources(nt);
  StopTick(nt);
  LogLine("Estou aqui em warm_descr_start !!!!!!!!!!");
  Pool().DetachTerminal(nt);
  p.session_id = 0;
  LogLine("Warm_Start Desconectando da Base de dados");
  EndThread(nt);
}

}  // namespace vonel
