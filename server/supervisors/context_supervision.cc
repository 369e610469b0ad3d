/*
 * Arms timer 607 on the given queue; each tick runs the pool's context supervision under the guard
 * named TimerConBD.
 */
#include "server/supervisors/context_supervision.h"

#include "server/db/context_pool.h"
#include "server/log/guard.h"
#include "server/log/operator_log.h"

namespace vonel {

void StartTimerConBD(MessageQueue& queue, int second_ms) {
  queue.timers().Set(kTimerConBD, kTimerConBDSeconds * second_ms, [](uint32_t) {
    RunGuarded("TimerConBD", [] { Pool().SuperviseContexts(); });
  });
  LogLine("Setou Timeout Controle Conexoes");
}

}  // namespace vonel
