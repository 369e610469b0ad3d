/*
 * Runs the routines of the thread SupervisionaProcessos. StartProcessSupervision arms three timers
 * whose closures call TimerSupervisao, TimerLstOn and TimerContOn, and OnProcessosMessage clears a
 * slot's stall flag on each alive message. TimerSupervisao shares the slots' stall_flag and
 * stall_count with that handler: it feeds both through StallTick and writes them back.
 * OperatorRefresh reuses the list pass and writes both lists to the log.
 */
#include "server/supervisors/process_supervision.h"

#include "server/db/context_pool.h"
#include "server/link/link_messages.h"
#include "server/link/send_requests.h"
#include "server/link/status_lists.h"
#include "server/link/terminal_link.h"
#include "server/link/terminal_slot.h"
#include "server/log/guard.h"
#include "server/log/operator_log.h"
#include "server/supervisors/stall_watch.h"

namespace vonel {

namespace {

// Logs the stall, then stops the terminal's machines and records event 170 when a table is set. It
// then reports the event with the slot's address and asks for the close. Without a table, only the
// log line, the event and the close request happen.
void StopStalledTerminal(int nt, const ProcessSupervision& settings) {
  LogLine("Nodar %d Travou.....!!!!!!!!", nt);
  if (settings.terminals != nullptr) {
    Terminal& t = settings.terminals->terminal(nt);
    t.StopStalled();
    t.event_code.store(kEventStalled);
  }
  LogEvent(kLevelWarning, kEventStalled, TerminalEventText(Slot(nt).EndIp(), nt));
  RequestEncerra(nt);
}

}  // namespace

void StartProcessSupervision(MessageQueue& queue, const ProcessSupervision& settings) {
  const int64_t second = settings.second_ms;
  queue.timers().Set(kTimerSupervisao, kTimerSupervisaoSeconds * second,
                     [settings](uint32_t) { TimerSupervisao(settings); });
  LogLine("Setou Timeout Supervisao");
  queue.timers().Set(kTimerLstOn, kTimerLstOnSeconds * second,
                     [](uint32_t) { RunGuarded("TimerLstOn", [] { TimerLstOn(true); }); });
  LogLine("Setou Timeout Lista online");
  queue.timers().Set(kTimerContOn, kTimerContOnSeconds * second,
                     [](uint32_t) { RunGuarded("TimerContOn", [] { TimerContOn(); }); });
  LogLine("Setou Timeout Contador online");
}

void OnProcessosMessage(const Message& m) {
  if (m.id != kMsgSupervisao) return;
  const intptr_t nt = m.lparam;
  // An nt outside 0..TableSize()-1 is dropped instead of being used as an index into Slot.
  if (nt < 0 || nt >= TableSize()) return;
  Slot(static_cast<int>(nt)).stall_flag.store(0);
}

void TimerSupervisao(const ProcessSupervision& settings) {
  if (DbFailingFast()) {
    // Said, so that whoever reads the log learns why the server went away and came back.
    LogDbError("Falhas seguidas no banco de dados (%u): encerrando o programa",
               DbErrorCount.load());
    if (settings.quit) settings.quit();
    return;
  }
  for (int nt = 0; nt < TableSize(); ++nt) {
    TerminalSlot& slot = Slot(nt);
    // Slots whose thread is not running are skipped, and their stall fields are left untouched.
    if (slot.thread_running.load() == 0) continue;
    int32_t flag = slot.stall_flag.load();
    int32_t count = slot.stall_count.load();
    // StallTick works on local copies. These are stored back even when the verdict is not a stall,
    // so the count carries over to the next tick.
    const StallVerdict verdict = StallTick(&flag, &count);
    slot.stall_flag.store(flag);
    slot.stall_count.store(count);
    if (verdict == StallVerdict::kStalled) StopStalledTerminal(nt, settings);
  }
}

int TimerLstOn(bool recount) {
  const int count = RefreshStatusLists();
  if (recount) RecountConnected();
  return count;
}

void TimerContOn() {
  const int count = CountRunningTerminals();
  SetProtocolList({ProtocolLine(Listener().display_name, count, TerminalLimit())});
  RecountConnected();
}

void OperatorRefresh() {
  TimerLstOn(false);
  for (const std::string& line : ProtocolList()) LogLine("%s", line.c_str());
  for (const std::string& line : TerminalList()) LogLine("%s", line.c_str());
}

}  // namespace vonel
