// The person's display message (8). A state of the terminal's action machine.
//
//   MensagemPessoa  the request asks for the message (bit 0 of byte 7): sqlproc_matmens;
//                   1: 8, 1 and the 32 characters; 0: 8, 0; another result: again, and
//                   after 5 failed queries 8, 0 (the terminal is not left without an
//                   answer); a request that does not ask for it is sent back unchanged.
//                   Sent with the 30-second time-out                   -> EstRepouso
#pragma once

#include "server/terminal/terminal.h"

namespace vonel {

void MensagemPessoa(Terminal& t);

}  // namespace vonel
