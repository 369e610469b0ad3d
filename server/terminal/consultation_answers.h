// The answers to a V request, states of the terminal's action machine. Each answer is
// sent and the reply (the passage result W, or } for the duress templates) is awaited.
//
//   ProcessaRegCadastrado  the rules of the person (server/access/consultation_answer.h)
//                          and the full Y answer; "processa_reg_cadastrado......Num Reg %d"
//   RefusalAnswer          Y, status, 0x80, 0x00, flags (+ three zero bytes for a PIN)
//   UnknownPersonAnswer    Y, 0x30 | 8 x listed | status, 0x00, 0x99, flags (+ PIN zeros)
//                                                          -> PtxStringConsulta, then
//                                                             PrepRecAcaoNodar
#pragma once

#include "server/terminal/terminal.h"

namespace vonel {

void ProcessaRegCadastrado(Terminal& t);
void RefusalAnswer(Terminal& t);
void UnknownPersonAnswer(Terminal& t);

}  // namespace vonel
