// The analysis of the terminal's reply to a Y answer: AnaliseAcaoNodar, the ProxEst of
// the reception phase (set by PrepRecAcaoNodar). The reply is in the answer buffer.
//
//   reply  what it does                                             next
//   W      the terminal's decision (byte 1 bits 0-6) and column     released, person found:
//          (byte 8 bits 0-5) mapped through the AccessCodeTable:    AtualizaTabela;
//          "Transacao %d"; an unmapped code is stored as 30         otherwise GravaLog
//   }      the duress templates were found: Y and the 413-byte      PtxStringConsulta, then
//          block, 30 s                                              PrepRecAcaoNodar
//   H      (the answer to a G with updates; not served yet)         EstRepouso
//   other  notice 30                                                EstRepouso
#pragma once

namespace vonel {

void AnaliseAcaoNodar(int nt);

}  // namespace vonel
