// The load acknowledgement (7): the terminal reports a load number and the free positions
// of its pending list. A state of the terminal's action machine; no answer is sent.
//
//   ContagemPendencia  "Tentativa Atualizacao pendon002"; sqlatu2_pendon002 with the load
//                      number (two digits) and the free count, at most two attempts
//                                                                     -> EstRepouso
#pragma once

#include "server/terminal/terminal.h"

namespace vonel {

void ContagemPendencia(Terminal& t);

}  // namespace vonel
