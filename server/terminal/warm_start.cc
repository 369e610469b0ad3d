// The warm start: how a terminal thread gives up after a fatal protocol event. The caller
// has stored the event code; the warm start reports it, has the main thread close the
// connection and free the slot (MW_ENCERRA), releases what the thread holds, detaches from
// the database and ends the thread. The terminal reconnects by itself and is a new
// connection.
//
// Both run on the terminal's own thread, as a state routine or from one. They return to
// the caller, but the machines stop at once and the message loop ends.
#include "server/terminal/inputs.h"
#include "server/terminal/terminal.h"

namespace vonel {

namespace {

// The thread ends: no machine runs again and the message loop stops.
void EndMachines(Terminal& t) {
  t.action.Stop();
  t.command.Stop();
  t.bookkeeping.Stop();
  t.issuing.Stop();
}

}  // namespace

// What both warm starts do once the connection is closed and the event reported.
void Terminal::EndAfterWarmStart(const char* line) {
  ReleaseThreadResources();
  link().StopTick();
  Log("Resetou Timeout");
  Log("%s", line);
  if (online_state == '1') RecordOnlineState(*this, '0');
  db().Detach();
  session_id = 0;
  ending_ = true;
  EndMachines(*this);
}

void Terminal::WarmStart() {
  LogTerminalEvent(kLevelError);
  Log("Ocorreu warm start no nodar %.15s cod warm=%Xh ", end_ip_.c_str(),
      static_cast<unsigned>(event_code.load()));
  link().Close();
  EndAfterWarmStart("Estou aqui em warm_start !!!!!!!!!!");
}

void Terminal::WarmStartValue(long number) {
  session_id = 0;
  link().Close();
  LogTerminalEventValue(kLevelError, number);
  Log("Ocorreu warm start no nodar %.15s cod warm=%Xh ", end_ip_.c_str(),
      static_cast<unsigned>(event_code.load()));
  EndAfterWarmStart("Estou aqui em warm_descr_start !!!!!!!!!!");
  Log("Warm_Start Desconectando da Base de dados");
}

void WarmStart(Terminal& t) { t.WarmStart(); }

}  // namespace vonel
