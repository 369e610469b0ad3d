#include "server/supervisors/causu_supervision.h"

#include <algorithm>
#include <memory>

#include "server/db/pending_scan.h"
#include "server/link/terminal_slot.h"
#include "server/log/guard.h"
#include "server/log/operator_log.h"
#include "server/supervisors/context_supervision.h"
#include "server/terminal/collector_status.h"

namespace vonel {

void StartCausuSupervision(MessageQueue& queue, const CausuSupervision& settings) {
  const int64_t second = settings.second_ms;
  StartTimerConBD(queue, settings.second_ms);

  queue.timers().Set(kTimerStColetor, kTimerStColetorSeconds * second, [settings](uint32_t) {
    RunGuarded("TimerStColetor", [&] { TimerStColetor(settings); });
  });
  LogLine("Setou Timeout Status coletores");

  auto watch = std::make_shared<int>(0);  // the scanner's watch counter, this timer's own
  queue.timers().Set(kTimerComandos, kTimerComandosSeconds * second, [watch](uint32_t) {
    RunGuarded("TimerComandos", [&] { TimerComandos(watch.get()); });
  });
  LogLine("Setou Timeout Comandos");

  if (settings.digauto != 0) {
    queue.timers().Set(
        kTimerLoadDig, int64_t{settings.digauto} * 60 * second,
        [settings](uint32_t) { RunGuarded("TimerLoadDig", [&] { TimerLoadDig(settings); }); });
    LogLine("Setou Timeout Carga Digitais");
  }

  if (const int64_t period = DtHoraPeriodSeconds(settings.cmdhora); period != 0) {
    queue.timers().Set(kTimerDtHora, period * second, [settings](uint32_t) {
      RunGuarded("TimerDtHora", [&] { TimerDtHora(settings); });
    });
    LogLine("Setou Timeout Data/Hora");
  }
}

int64_t DtHoraPeriodSeconds(int cmdhora) {
  if (cmdhora <= 0) return 0;
  return int64_t{std::min(cmdhora, kCmdHoraMaxHours)} * 3600;
}

void TimerStColetor(const CausuSupervision& settings) { CollectorStatusPass(settings.ipsca); }

void TimerComandos(int* watch) { PendingScanTick(watch); }

void TimerLoadDig(const CausuSupervision&) {
  // The automatic template-load pass goes here: the template context checked (and
  // reopened), "LOAD_AUTO_DIG", every terminal's pass counter set to 0, and the
  // database's automatic lists prepared. It comes with the template transfer, which owns
  // those counters; until then the timer runs without work.
}

void TimerDtHora(const CausuSupervision& settings) {
  if (settings.terminals == nullptr) return;
  for (int nt = 0; nt < TableSize(); ++nt) settings.terminals->terminal(nt).RequestDateTime();
}

}  // namespace vonel
