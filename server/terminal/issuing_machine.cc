#include "server/terminal/issuing_machine.h"

namespace vonel {

void RecebeComando(Terminal& t) {
  t.SignOfLife();
  t.issuing.Stop();
}

}  // namespace vonel
