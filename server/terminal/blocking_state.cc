/*
 * Loads the shared SAD and TIPO blocking descriptions under the mutex; when either read returns
 * less than 1, the process-wide blocking mode is switched off and nothing is stored.
 */
#include "server/terminal/blocking_state.h"

namespace vonel {

BlockingDescriptions BlockingState::descriptions() const {
  MutexLock lock(&mu_);
  return descriptions_;
}

void BlockingState::Load(TerminalDb& db, LogSink& log) {
  log.Line("Vou ler informacoes de bloqueios ");
  std::string sad, tipo;
  const int32_t r_sad = db.ler_info_bloq("SAD", &sad);
  const int32_t r_tipo = db.ler_info_bloq("TIPO", &tipo);
  if (r_sad < 1 || r_tipo < 1) {
    SwitchOff();
    return;
  }
  MutexLock lock(&mu_);
  descriptions_.sad = sad;
  descriptions_.tipo = tipo;
}

}  // namespace vonel
