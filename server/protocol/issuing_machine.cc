/*
 * RecebeComando posts kMsgSupervisao for terminal nt to the supervisor queue when that queue
 * exists, then stops the terminal's issuing machine.
 */
#include "server/protocol/issuing_machine.h"

#include "server/link/link_messages.h"
#include "server/protocol/protocol_record.h"
#include "server/supervisors/supervisor_threads.h"

namespace vonel {

void RecebeComando(int nt) {
  if (MessageQueue* supervisor = ProcessosQueue()) supervisor->Post(kMsgSupervisao, 0, nt);
  Protocol(nt).issuing.Stop();
}

}  // namespace vonel
