#include "server/protocol/action_machine.h"

#include "server/link/terminal_slot.h"
#include "server/protocol/protocol_record.h"
#include "server/startup/operator_log.h"

namespace vonel {

void EstInicioAcao(int nt) {
  LogLine("EstInicioAcao");
  Slot(nt).consulta.ClearIncoming();
  Protocol(nt).action.state = EstRepouso;
}

void DadoRec(int nt) {
  Slot(nt).consulta.ClearIncoming();
  Protocol(nt).action.state = EstRepouso;
}

void EstRepouso(int nt) {
  LogLine("EstRepouso");
  ProtocolRecord& p = Protocol(nt);
  p.action.Stop();
  p.consultation_active = false;
}

}  // namespace vonel
