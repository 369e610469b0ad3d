// The update of the person's access record after a released passage of a known person,
// before the passage is logged. States of the terminal's action machine.
//
//   AtualizaTabela  "Atualiza Tabela...": last passage, position, status of a kind-4
//                   card leaving to zone 0, the interval credit taken, the last passage
//                   on an interval terminal, the message counter, the meal and work-day
//                   bookkeeping, last terminal, group used and plant, the anti-double
//                   reference                                            -> GravaTabela
//   GravaTabela     sqlat_tab_acesso_intj2 with the record's summary, cPosic and the
//                   RegisHA date-times:
//                   0   "Atualizou Matrícula...", the credit log of an entry on an
//                       interval terminal                                 -> GravaLog
//                   -1  again; the fifth -1 in a row: given up (0x87)     -> GravaLog
//                   other: again; the fifth: given up (0xCB)               -> GravaLog
//   AvisaFalhaAtualizacao  after a given-up update, once the passage is logged and
//                   answered: notice 35 with the event code, warm start
//
// A given-up update does not lose the passage: it is logged and answered like any other
// before the notice and the warm start.
//
// The date and time of the passage are those of the W reply (bytes 4-6, 2-3), or the
// passage time of an I request. The edits are made once: a write that must be retried
// repeats only the write.
#pragma once

namespace vonel {

void AtualizaTabela(int nt);
void GravaTabela(int nt);
void AvisaFalhaAtualizacao(int nt);

}  // namespace vonel
