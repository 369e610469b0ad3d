// The issuing machine: run on every 3-second tick of a terminal, it reports that the
// terminal thread is alive and looks for work to push to the terminal.
//
//   RecebeComando  one pass: the alive message (1034, nt) to the process supervisor, and
//                  stops
//
// The selection of pending work, the senders and the polls come with the command issuing.
#pragma once

#include "server/terminal/terminal.h"

namespace vonel {

void RecebeComando(Terminal& t);

}  // namespace vonel
